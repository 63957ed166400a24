import assert from 'node:assert/strict';
import {test} from 'node:test';

import {resultTexts} from '../../ui/lib/flow-texts.js';
import {showsWizardWhenQuiet, wizardJobs} from '../../ui/lib/quiet.js';

const entry = (kind, un = 'C:\\App\\un.exe', quiet = '') =>
    ({name : kind, kind, uninstallString : un, quietUninstallString : quiet});

test('quiet uninstall: which programs still show their wizard', () => {
    const cases = [
        [ entry('msi', 'MsiExec.exe /I{X}'), false ],
        [ entry('inno'), false ],
        [ entry('nsis'), false ],
        [ entry('installshield'), false ],
        [ entry('wixbundle'), false ],
        [ entry('squirrel'), false ],
        [ entry('unknown'), true ],
        [ entry('unknown', 'C:\\App\\un.exe', 'C:\\App\\un.exe /q'), false ],
        [ entry('nsis', ''), true ], // nothing to add the switch to
        [ {name : 'old page data', uninstallString : 'x'}, true ],
    ];
    for (const [e, wizard] of cases)
        assert.equal(showsWizardWhenQuiet(e), wizard, JSON.stringify(e));
    assert.deepEqual(wizardJobs([ entry('nsis'), entry('unknown'), entry('inno') ]).map((j) => j.kind),
                     [ 'unknown' ]);
});

test('result: a pending restart is noted, with the names in a batch', () => {
    const job = (name) => ({name, size : 0});
    const one = {jobs : [ job('A') ], force : false, forceFreedKb : 0, elapsedMs : 0};
    one.results = [ {job : one.jobs[0], ok : true, r : {exitCode : 3010, restartRequired : true}} ];
    assert.equal(resultTexts(one, {cleaned : false}).warning, '需要重启计算机以完成卸载');
    const two = {jobs : [ job('A'), job('B') ], force : false, forceFreedKb : 0, elapsedMs : 0};
    two.results = [
        {job : two.jobs[0], ok : true, r : {exitCode : 0, restartRequired : false}},
        {job : two.jobs[1], ok : true, r : {exitCode : 1641, restartRequired : true}},
    ];
    assert.equal(resultTexts(two, {cleaned : false}).warning, '需要重启计算机以完成卸载：B');
    two.results[1].r.restartRequired = false;
    assert.equal(resultTexts(two, {cleaned : false}).warning, '');
});
