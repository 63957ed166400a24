import assert from 'node:assert/strict';
import {test} from 'node:test';

import {applyMeasuredSize, firstOfAll, sortEntries, toEntry, viewEntries} from '../../ui/lib/programs.js';

const NOW = Date.parse('2025-06-30T08:00:00Z');
const DAY = 86400000;
const dayAgo = (d) => new Date(NOW - d * DAY).toISOString().slice(0, 10);

function prog(over) {
    return {
        id : 'hklm64:X',
        name : 'X',
        publisher : 'P',
        version : '1',
        installDate : '',
        installLocation : '',
        uninstallString : '',
        quietUninstallString : '',
        estimatedSizeKb : 0,
        hive : 'hklm64',
        iconSource : '',
        iconIndex : 0,
        system : false,
        ...over,
    };
}

test('entries take placeholders and a folder from the icon path when fields are empty', () => {
    const e = toEntry(
        prog({publisher : '', version : '', installDate : '', iconSource : 'C:\\Apps\\Foo\\foo.exe'}), NOW);
    assert.equal(e.pub, '未知发布者');
    assert.equal(e.ver, '—');
    assert.equal(e.date, '—');
    assert.equal(e.path, 'C:\\Apps\\Foo');
    assert.equal(e.size, 0);
    assert.equal(e.sizeKnown, false);
    assert.deepEqual(e.tags, []);

    const cases = [
        [ {installLocation : 'D:\\Game', iconSource : 'C:\\x\\y.exe'}, 'D:\\Game' ],
        [ {iconSource : 'C:/Tools/app/app.exe'}, 'C:/Tools/app' ],
        [ {iconSource : 'app.exe'}, '' ],
        [ {}, '' ],
    ];
    for (const [over, want] of cases)
        assert.equal(toEntry(prog(over), NOW).path, want, JSON.stringify(over));
    assert.equal(toEntry(prog({estimatedSizeKb : 1536}), NOW).size, 1.5);
});

test('tags: recent below 120 days, large from exactly 1024 MB, system from the flag', () => {
    const cases = [
        [ {installDate : dayAgo(119)}, [ 'recent' ] ],
        [ {installDate : dayAgo(120)}, [] ],
        [ {installDate : dayAgo(0)}, [ 'recent' ] ],
        [ {installDate : dayAgo(-1)}, [] ], // a date in the future
        [ {installDate : 'unknown'}, [] ],
        [ {estimatedSizeKb : 1024 * 1024}, [ 'large' ] ],
        [ {estimatedSizeKb : 1024 * 1024 - 1}, [] ],
        [
            {system : true, installDate : dayAgo(3), estimatedSizeKb : 2 * 1024 * 1024},
            [ 'recent', 'large', 'system' ]
        ],
    ];
    for (const [over, want] of cases)
        assert.deepEqual(toEntry(prog(over), NOW).tags, want, JSON.stringify(over));
});

test('a measured size re-tags the entry only when it is above 0', () => {
    const e = toEntry(prog({estimatedSizeKb : 900 * 1024}), NOW);
    assert.equal(applyMeasuredSize(e, 0, NOW), false);
    assert.equal(e.scanned, false);
    assert.equal(applyMeasuredSize(e, 1024 * 1048576, NOW), true);
    assert.deepEqual(e.tags, [ 'large' ]);
    assert.equal(e.scanned, true);
    assert.equal(applyMeasuredSize(e, 2048 * 1048576, NOW), false); // still large
    assert.equal(applyMeasuredSize(e, 10 * 1048576, NOW), true);    // shrinks out of "large"
    assert.deepEqual(e.tags, []);
});

const LIST = [
    prog({
        id : 'a',
        name : '微信',
        publisher : '腾讯',
        version : '3.9',
        installDate : dayAgo(10),
        estimatedSizeKb : 500 * 1024
    }),
    prog({
        id : 'b',
        name : 'QQ',
        publisher : '腾讯',
        version : '9.9',
        installDate : '',
        estimatedSizeKb : 700 * 1024
    }),
    prog({
        id : 'c',
        name : '阿里旺旺',
        publisher : '',
        version : '',
        installDate : dayAgo(300),
        estimatedSizeKb : 2048 * 1024
    }),
    prog({
        id : 'd',
        name : 'Zoom',
        publisher : 'Zoom Video',
        version : '5.0',
        installDate : dayAgo(50),
        system : true
    }),
    prog({
        id : 'e',
        name : 'Blender',
        publisher : 'Foundation',
        version : '4.2',
        installDate : dayAgo(10),
        estimatedSizeKb : 500 * 1024
    }),
].map((p) => toEntry(p, NOW));
const ids = (list) => list.map((e) => e.id).join('');

test('search runs over name, publisher and version joined, ignoring Latin case', () => {
    const cases = [
        [ '腾讯', 'all', 'ab' ],
        [ 'qq', 'all', 'b' ],
        [ '信腾', 'all', 'a' ],       // end of the name and start of the publisher
        [ '讯3.9', 'all', 'a' ],      // end of the publisher and start of the version
        [ '未知发布者', 'all', 'c' ], // placeholders are searchable
        [ 'zoom video5', 'all', 'd' ],
        [ '腾讯', 'recent', 'a' ],
        [ 'nothing like this', 'all', '' ],
    ];
    for (const [q, view, want] of cases) {
        assert.equal(
            ids(viewEntries(LIST, {view, q, sort : 'name_asc'}).sort((x, y) => (x.id < y.id ? -1 : 1))), want,
            q);
    }
});

test('views keep the entries with their tag', () => {
    assert.equal(ids(viewEntries(LIST, {view : 'recent', sort : 'name_asc'})), 'aed');
    assert.equal(ids(viewEntries(LIST, {view : 'large'})), 'c');
    assert.equal(ids(viewEntries(LIST, {view : 'system'})), 'd');
});

test('sorts: later dates first with undated last, largest first, names by Chinese collation; all stable',
     () => {
         assert.equal(ids(sortEntries(LIST, 'date_desc')), 'aedcb');
         assert.equal(ids(sortEntries(LIST, 'size_desc')), 'cbaed');
         // The zh collation orders Han by pinyin (阿 a before 微 wei), ahead of Latin names.
         assert.equal(ids(sortEntries(LIST, 'name_asc')), 'caebd');
         const twins =
             [ LIST[0], {...LIST[4], id : 'x', name : '微信'}, {...LIST[4], id : 'y', name : '微信'} ];
         assert.equal(ids(sortEntries(twins, 'name_asc')), 'axy');
         assert.equal(ids(sortEntries(twins.slice().reverse(), 'name_asc')), 'yxa');
         assert.equal(firstOfAll(LIST, 'size_desc'), 'c');
         assert.equal(firstOfAll([], 'size_desc'), null);
     });

test('views filter the remembered order as a fresh sort would; a new list or a new size is sorted anew',
     () => {
         for (const sort of ['date_desc', 'name_asc', 'size_desc', 'unknown']) {
             for (const q of ['', 'a', '腾讯', 'zzz']) {
                 const want = sortEntries(viewEntries(LIST, {q, sort : 'size_desc'}), sort);
                 assert.equal(ids(viewEntries(LIST, {q, sort})), ids(want), `${sort} ${q}`);
             }
         }
         assert.equal(ids(viewEntries(LIST.slice(1), {sort : 'date_desc'})), 'edcb');
         const list = LIST.map((e) => ({...e, tags : [...e.tags ]}));
         assert.equal(ids(viewEntries(list, {sort : 'size_desc'})), 'cbaed');
         applyMeasuredSize(list.find((e) => e.id === 'd'), 100 * 1073741824);
         assert.equal(ids(viewEntries(list, {sort : 'size_desc'})), 'dcbae');
     });
