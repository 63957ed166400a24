// The leftover, startup and settings views in a plain browser (demo mode): groups and ticks,
// cleaning and ignoring, startup switches and removal, settings rows and their dialogs.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {startDemo, toastTexts, waitToast} from './harness.mjs';

let demo;
before(async () => { demo = await startDemo({still : true}); });
after(async () => { await demo?.close(); });

async function openView(view) {
    const opened = await demo.open();
    await opened.page.click(`.nav-btn[data-view="${view}"]`);
    return opened;
}

const text = (page, sel) => page.$eval(sel, (e) => e.textContent);
const texts = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.textContent));
const boxState = (page, sel) =>
    page.$eval(sel, (b) => ({checked : b.checked, mixed : b.indeterminate, disabled : b.disabled}));
const group = (name) => `.lo-grp:has(.pname:has-text("${name}"))`;

test('leftover view: groups, open rule, sub-lines, cards and the ticks of high-confidence items',
     async () => {
         const {page, problems} = await openView('leftover');
         assert.deepEqual(
             await texts(page, '.lo-grp .pname'),
             [ '迅影播放器（已卸载）', '极光压缩（已卸载）', '星图设计助手（已卸载）', '无效快捷方式' ]);
         // Five and two items start open, seven closed; the shortcut group has two.
         assert.deepEqual(await page.$$eval('.lo-grp', (gs) => gs.map((g) => g.classList.contains('open'))),
                          [ true, true, false, true ]);
         const subs = await texts(page, '.lo-grp .n2');
         assert.match(subs[0], /^2 天前卸载 · 519 个文件 · 20 项注册表$/);
         assert.match(subs[2], /^1 年前卸载 · 4401 个文件 · 26 项注册表$/);
         assert.equal(subs[3], '2 个指向不存在程序的快捷方式');
         assert.equal(await text(page, '#loFiles'), '共 4,960 个文件 / 快捷方式');
         assert.equal(await text(page, '#loReg'), '49');
         assert.equal(await text(page, '#loScanTime'), '刚刚');
         // Every high-confidence item is ticked: 2 + 1 + 3 folders.
         assert.match(await text(page, '#loInfo'), /^已选 6 项 · 可释放 /);
         assert.deepEqual(await boxState(page, '#loAll'), {checked : true, mixed : false, disabled : false});
         // The all-low shortcut group: its box is disabled; low items show the chip.
         assert.deepEqual(await boxState(page, `${group('无效快捷方式')} .lo-ghead input`),
                          {checked : false, mixed : false, disabled : true});
         assert.deepEqual(await texts(page, `${group('无效快捷方式')} .chip`),
                          [ '文件', '低置信', '文件', '低置信' ]);
         // A low item can be ticked by its own box only; select-all leaves it alone.
         await page.click(`${group('无效快捷方式')} .lo-row:first-child input`);
         assert.match(await text(page, '#loInfo'), /^已选 7 项/);
         await page.click('#loAll');
         assert.match(await text(page, '#loInfo'), /^已选 1 项/);
         assert.equal(await page.isDisabled('#btnClean'), false);
         await page.click('#loAll');
         assert.match(await text(page, '#loInfo'), /^已选 7 项/);
         // A group box unticks that group; select-all turns mixed.
         await page.click(`${group('极光压缩')} .lo-ghead input`);
         assert.deepEqual(await boxState(page, '#loAll'), {checked : false, mixed : true, disabled : false});
         // A click on the row opens the seven-item group.
         await page.click(`${group('星图设计助手')} .pname`);
         assert.equal(await page.$$eval(`${group('星图设计助手')} .lo-row`, (r) => r.length), 7);
         assert.deepEqual(problems, []);
         await page.close();
     });

test('leftover view: cleaning a whole group marks it cleaned; ignoring a last item does not', async () => {
    const {page, problems} = await openView('leftover');
    await page.evaluate(() => {
        window.calls = [];
        const plain = (cmd) => (args) => {
            window.calls.push([ cmd, args ]);
            if (cmd === 'clean_leftovers')
                return args.ids.map((id) => ({id, ok : true, freedKb : 100, error : ''}));
            return null;
        };
        for (const cmd
                 of ['clean_leftovers', 'mark_history_cleaned', 'create_restore_point', 'save_settings'])
            window.appDebug.demoAnswers.set(cmd, plain(cmd));
    });
    // Only 极光压缩's items: its folder is ticked, the key is low-confidence.
    await page.click('#loAll');
    await page.click(`${group('极光压缩')} .lo-ghead input`);
    await page.click(`${group('极光压缩')} .lo-row:nth-child(2) input`);
    await page.click('#btnClean');
    assert.match(await text(page, '.dlg .confirm-msg'), /将清理 2 项.*\n其中 1 项为按名称匹配/);
    await page.click('[data-confirm="yes"]');
    // Nothing was deleted: the demo says so, as every action that would change the system does.
    await waitToast(page, '已清理 2 项，释放 200 KB（演示）');
    assert.equal(await page.$$eval(group('极光压缩'), (g) => g.length), 0);
    const calls = await page.evaluate(() => window.calls);
    assert.deepEqual(calls.map((c) => c[0]),
                     [ 'create_restore_point', 'clean_leftovers', 'mark_history_cleaned' ]);
    assert.deepEqual(calls[0][1], {description : '澄岚 清理残留前'});
    assert.deepEqual(calls[2][1], {name : '极光压缩', cleaned : true});
    assert.equal(await text(page, '#cntLeftover'), '3');

    // Ignoring both shortcuts drops that group without a history mark and saves the paths.
    await page.evaluate(() => { window.calls = []; });
    for (let i = 0; i < 2; i++) {
        await page.click(`${group('无效快捷方式')} .lo-row:first-child .lo-ignore`);
        await waitToast(page, `已加入忽略列表：`);
        assert.match((await toastTexts(page)).at(-1), /^已加入忽略列表：.+\.lnk（演示）$/);
        await page.waitForFunction((n) => window.appDebug.settings.ignoreList.length === n, i + 1);
    }
    assert.equal(await page.$$eval(group('无效快捷方式'), (g) => g.length), 0);
    const saved = await page.evaluate(() => window.calls);
    assert.deepEqual(saved.map((c) => c[0]), [ 'save_settings', 'save_settings' ]);
    assert.deepEqual(saved[1][1].settings.ignoreList, [
        'C:\\Users\\demo\\Desktop\\迅影播放器.lnk',
        'C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\极光压缩\\极光压缩.lnk',
    ]);
    assert.deepEqual(problems, []);
    await page.close();
});

test('leftover view: failures leave the list unchanged with their toasts', async () => {
    const {page, problems} = await openView('leftover');
    const before = await texts(page, '.lo-row .lo-path');
    await page.evaluate(() => {
        const d = window.appDebug.demoAnswers;
        d.set('create_restore_point', () => { throw '无法创建还原点：<b>服务未运行</b>'; });
        d.set('clean_leftovers',
              (args) => args.ids.map((id) => ({id, ok : false, freedKb : 0, error : '拒绝访问。'})));
        d.set('save_settings', () => { throw '磁盘已满'; });
    });
    await page.click('#btnClean');
    await page.click('[data-confirm="yes"]');
    await waitToast(page, '已清理 0 项');
    const toasts = await toastTexts(page);
    assert.ok(toasts.includes('无法创建还原点：<b>服务未运行</b>'), toasts.join('|'));
    assert.ok(toasts.includes('有 6 项清理失败：拒绝访问。'), toasts.join('|'));
    assert.ok(toasts.includes('已清理 0 项（演示）'), toasts.join('|'));
    assert.deepEqual(await texts(page, '.lo-row .lo-path'), before);
    assert.equal(await text(page, '#btnClean'), '清理选中项');
    assert.match(await text(page, '#loInfo'), /^已选 6 项/);

    await page.evaluate(
        () => window.appDebug.demoAnswers.set('clean_leftovers', () => { throw '管道已断开'; }));
    await page.click('#btnClean');
    await page.click('[data-confirm="yes"]');
    await waitToast(page, '清理失败：管道已断开');
    assert.equal(await page.isDisabled('#btnClean'), false);

    await page.click('.lo-row:first-child .lo-ignore');
    await waitToast(page, '保存忽略列表失败：磁盘已满');
    assert.deepEqual(await texts(page, '.lo-row .lo-path'), before);
    assert.deepEqual(await page.evaluate(() => window.appDebug.settings.ignoreList), []);
    assert.deepEqual(problems, []);
    await page.close();
});

test('leftover view: back-end texts stay text and long paths never widen it; an empty scan shows its texts',
     async () => {
         const {page, problems} = await openView('leftover');
         await page.evaluate(() => window.appDebug.demoAnswers.set('scan_all_leftovers',
                                                                   () => [{
                                                                       id : 'hist:x',
                                                                       kind : 'history',
                                                                       name : '<img src=x onerror=alert(1)>',
                                                                       uninstalledAt : 'not a date',
                                                                       sizeKb : 10,
                                                                       fileCount : 1,
                                                                       regCount : 0,
                                                                       items : [ {
                                                                           id : 'fs|long',
                                                                           kind : 'folder',
                                                                           path : `C:\\${'深'.repeat(600)}`,
                                                                           sizeKb : 10,
                                                                           count : 1,
                                                                           confidence : 'high'
                                                                       } ],
                                                                   }]));
         await page.click('#btnRescan');
         await waitToast(page, '扫描完成，发现 1 项可清理的残留');
         assert.equal(await text(page, '.lo-grp .pname'), '<img src=x onerror=alert(1)>（已卸载）');
         assert.equal(await text(page, '.lo-grp .n2'), '1 个文件 · 0 项注册表');
         assert.equal(await page.$eval('.lo-path', (e) => e.title.length), 603);
         assert.deepEqual(await page.$eval('#view-leftover', (v) => v.scrollWidth <= v.clientWidth), true);

         await page.evaluate(() => window.appDebug.demoAnswers.set('scan_all_leftovers', () => []));
         await page.click('#btnRescan');
         await waitToast(page, '扫描完成，没有发现残留');
         assert.equal(await text(page, '.lo-empty b'), '暂无可清理的残留');
         assert.equal(await text(page, '#loSize'), '—');
         assert.equal(await text(page, '#loFiles'), '未发现残留');
         assert.equal(await text(page, '#loInfo'), '已选 0 项 · 可释放 0 MB');
         assert.equal(await page.isDisabled('#btnClean'), true);
         assert.equal(await page.isDisabled('#loAll'), true);
         assert.equal(await text(page, '#cntLeftover'), '0');
         assert.deepEqual(problems, []);
         await page.close();
     });

test('leftover view: a failing scan shows its error, never the empty state, and a rescan recovers',
     async () => {
         const {page, problems} = await openView('leftover');
         const clearToasts = () =>
             page.evaluate(() => document.getElementById('toastWrap').replaceChildren());
         const failWith = (error) => page.evaluate(
             (e) => window.appDebug.demoAnswers.set('scan_all_leftovers', () => { throw e; }), error);
         const emptyBlock = () => page.$eval('#loRows', (r) => r.textContent);

         // Over the groups of the earlier scan: they stay, under the failure.
         await failWith('枚举驱动器失败：设备未就绪。 (os error 21)');
         await clearToasts();
         await page.click('#btnRescan');
         await waitToast(page, '残留扫描失败：枚举驱动器失败：设备未就绪。 (os error 21)');
         assert.equal(await text(page, '.lo-error'),
                      '残留扫描失败：枚举驱动器失败：设备未就绪。 (os error 21)');
         assert.equal(await page.$$eval('.lo-grp', (g) => g.length), 4);

         // With nothing listed before: the error in place of "暂无可清理的残留".
         await page.evaluate(() => window.appDebug.demoAnswers.set('scan_all_leftovers', () => []));
         await page.click('#btnRescan');
         await waitToast(page, '扫描完成，没有发现残留');
         await failWith('<b>扫描</b>被中断');
         await clearToasts();
         await page.click('#btnRescan');
         await waitToast(page, '残留扫描失败：<b>扫描</b>被中断');
         assert.deepEqual(await toastTexts(page), [ '残留扫描失败：<b>扫描</b>被中断' ]);
         assert.equal(await text(page, '.lo-empty b'), '残留扫描失败');
         assert.equal(await text(page, '.lo-why'), '<b>扫描</b>被中断');
         assert.doesNotMatch(await emptyBlock(), /暂无可清理的残留/);
         assert.equal(await text(page, '#loFiles'), '扫描失败');
         assert.deepEqual([ await text(page, '#sbLeft'), await text(page, '#sbRight') ],
                          [ '残留清理 · 扫描失败', '残留扫描失败' ]);
         assert.equal(await text(page, '#btnRescan'), '重新扫描');
         assert.equal(await page.isDisabled('#btnRescan'), false);

         // The next scan that works clears the failure.
         await page.evaluate(() => window.appDebug.demoAnswers.delete('scan_all_leftovers'));
         await page.click('#btnRescan');
         await waitToast(page, '扫描完成，发现 16 项可清理的残留');
         assert.equal(await page.$$eval('.lo-error, .lo-failed', (e) => e.length), 0);
         assert.deepEqual(problems, []);
         await page.close();
     });

const stRow = (name) => `#startupRows .st-row:has(.pname:text-is("${name}"))`;

test('startup view: rows, counters, switching, a failing switch, an empty location', async () => {
    const {page, problems} = await openView('startup');
    assert.equal(await page.$$eval('#startupRows .st-row', (r) => r.length), 12);
    assert.deepEqual([ await text(page, '#stTotal'), await text(page, '#stOn'), await text(page, '#stHigh') ],
                     [ '12', '9', '4' ]);
    assert.deepEqual(await texts(page, '.st-head span'), [ '启动项', '发布者', '来源', '影响', '状态', '' ]);
    assert.equal(await text(page, `${stRow('同步助手')} .st-pub`), '—');
    assert.equal(await page.$eval(stRow('Steam'), (r) => r.classList.contains('off')), true);
    assert.equal(await text(page, `${stRow('Steam')} .st-state span`), '已禁用');

    await page.evaluate(() => {
        window.calls = [];
        for (const cmd of ['set_startup_enabled', 'open_startup_location'])
            window.appDebug.demoAnswers.set(cmd, (args) => {
                window.calls.push([ cmd, args ]);
                return null;
            });
    });
    await page.click(`${stRow('WeChat')} .switch`);
    await waitToast(page, '已禁用「WeChat」的自动启动（演示）');
    assert.equal(await text(page, '#stOn'), '8');
    assert.match(await text(page, '#sbLeft'), /^共 12 个启动项 · 已启用 8 个$/);
    await page.click(`${stRow('Steam')} .switch`);
    await waitToast(page, '已启用「Steam」的自动启动（演示）');
    assert.deepEqual(await page.evaluate(() => window.calls), [
        [ 'set_startup_enabled', {id : 'run|HKCU|WeChat', enabled : false} ],
        [ 'set_startup_enabled', {id : 'run|HKCU|Steam', enabled : true} ]
    ]);

    await page.evaluate(
        () => window.appDebug.demoAnswers.set(
            'set_startup_enabled', () => { throw '权限不足：修改 HKLM 启动项需要以管理员身份运行'; }));
    await page.click(`${stRow('SecurityHealth')} .switch`);
    await waitToast(page, '权限不足：修改 HKLM 启动项需要以管理员身份运行');
    assert.equal(await page.isChecked(`${stRow('SecurityHealth')} .switch`), true);
    assert.equal(await page.isDisabled(`${stRow('SecurityHealth')} .switch`), false);
    assert.equal(await text(page, '#stOn'), '9');

    await page.evaluate(() => { window.calls = []; });
    await page.click(`${stRow('旧版驱动助手')} .st-loc`);
    await waitToast(page, '该启动项未提供目标文件路径');
    await page.click(`${stRow('Steam')} .st-loc`);
    await waitToast(page, '已在资源管理器中定位（演示）');
    assert.deepEqual(await page.evaluate(() => window.calls),
                     [ [ 'open_startup_location', {path : 'D:\\Steam\\steam.exe'} ] ]);
    assert.deepEqual(problems, []);
    await page.close();
});

test('startup view: removing drops every row of that id; odd impacts read as mid; failures keep rows',
     async () => {
         const {page, problems} = await openView('startup');
         await page.evaluate(() => {
             const twin = {
                 id : 'run|HKLM|Updater',
                 name : 'Updater',
                 command : 'C:\\A\\up.exe',
                 source : '注册表 · HKLM\\Run',
                 publisher : '',
                 impact : 'enormous',
                 enabled : true,
                 location : 'C:\\A\\up.exe',
             };
             window.appDebug.startup = [
                 twin, {...twin, source : '注册表 · HKLM\\Run (32 位)', impact : 'low'}, {
                     ...twin,
                     id : 'run|HKCU|Other',
                     name : '<img src=x onerror=alert(1)>',
                     command : 'x'.repeat(600)
                 }
             ];
             window.appDebug.render.startup();
         });
         assert.deepEqual(await texts(page, '#startupRows .chip'), [ '中', '低', '中' ]);
         assert.equal(await text(page, '#startupRows .st-row:nth-child(3) .pname'),
                      '<img src=x onerror=alert(1)>');
         // A very long command is cut visually, never widening the table.
         const widths = await page.$eval('#startupRows', (r) => [r.scrollWidth, r.clientWidth]);
         assert.equal(widths[0], widths[1]);

         await page.evaluate(
             () => window.appDebug.demoAnswers.set('remove_startup', () => { throw '拒绝访问。'; }));
         await page.click('#startupRows .st-row:nth-child(1) .st-del');
         assert.equal(await text(page, '.dlg .dlg-title'), '移出启动项：Updater');
         await page.click('[data-confirm="yes"]');
         await waitToast(page, '拒绝访问。');
         assert.equal(await page.$$eval('#startupRows .st-row', (r) => r.length), 3);

         await page.evaluate(() => window.appDebug.demoAnswers.delete('remove_startup'));
         await page.click('#startupRows .st-row:nth-child(2) .st-del');
         await page.click('[data-confirm="no"]');
         assert.equal(await page.$$eval('#startupRows .st-row', (r) => r.length), 3);
         await page.click('#startupRows .st-row:nth-child(2) .st-del');
         await page.click('[data-confirm="yes"]');
         await waitToast(page, '已将「Updater」移出启动项（演示）');
         assert.deepEqual(await texts(page, '#startupRows .pname'), [ '<img src=x onerror=alert(1)>' ]);
         assert.equal(await text(page, '#stTotal'), '1');
         assert.equal(await text(page, '#cntStartup'), '1');

         await page.evaluate(() => window.appDebug.demoAnswers.set('list_startup', () => []));
         await page.click('#btnStartupScan');
         await page.waitForSelector('.st-empty');
         assert.equal(await text(page, '.st-empty b'), '没有发现启动项');
         assert.deepEqual(
             [ await text(page, '#stTotal'), await text(page, '#stOn'), await text(page, '#stHigh') ],
             [ '0', '0', '0' ]);
         assert.deepEqual(problems, []);
         await page.close();
     });

async function recordCalls(page, cmds, answer = () => null) {
    await page.evaluate(([ cmds, answerSrc ]) => {
        window.calls = [];
        const answerFn = eval(answerSrc); // eslint-disable-line no-eval
        for (const cmd of cmds)
            window.appDebug.demoAnswers.set(cmd, (args) => {
                window.calls.push([ cmd, JSON.parse(JSON.stringify(args)) ]);
                return answerFn(cmd, args);
            });
    }, [ cmds, answer.toString() ]);
}

test('settings view: every label, switches and the endpoint saving, the demo refusals', async () => {
    const {page, problems} = await openView('settings');
    assert.deepEqual(await texts(page, '.set-card h2'), [ '通用', '卸载行为', '残留清理', '数据与日志' ]);
    assert.deepEqual(await texts(page, '.set-text b'), [
        '开机自动启动', '关闭窗口时最小化到托盘', '界面主题', '卸载后自动扫描残留', '卸载前创建系统还原点',
        '卸载前结束关联进程', '强制卸载需要二次确认', '定期自动扫描', '忽略列表',
        '清理前移入隔离区（可撤销）', '隔离区保留时间', '立即清空隔离区', '保存卸载历史', '更新源地址',
        '导出诊断信息', '清空卸载历史'
    ]);
    assert.equal(
        await page.$$eval('#view-settings .set-ctl :is(input, button, select):disabled', (els) => els.length),
        0);
    assert.deepEqual(
        await page.$$eval('#setAutoScan option', (els) => els.map((o) => [o.value, o.textContent])),
        [ [ 'weekly', '每周一次' ], [ 'monthly', '每月一次' ], [ 'off', '关闭' ] ]);
    assert.equal(await page.inputValue('#setAutoScan'), 'off');
    assert.equal(await page.isChecked('[data-setting="minimizeToTray"]'), false);
    assert.equal(await text(page, '.about'), '澄岚 PimbelClean v2.0.0 · 单文件绿色版 · 免安装即用');
    assert.equal(await text(page, '#btnIgnore'), '管理（0 项）');

    await recordCalls(page, [ 'save_settings' ]);
    for (const key of ['autoScanLeftover', 'createRestorePoint', 'killBeforeUninstall', 'forceConfirm',
                       'saveHistory']) {
        await page.click(`[data-setting="${key}"]`);
        await waitToast(page, '设置已保存（演示）');
    }
    const saves = await page.evaluate(() => window.calls.map((c) => c[1].settings));
    assert.equal(saves.length, 5);
    assert.deepEqual(saves[4], {
        autoScanLeftover : false,
        createRestorePoint : false,
        saveHistory : false,
        updateEndpoint : 'https://pimbelclean.example/latest.json',
        killBeforeUninstall : false,
        forceConfirm : false,
        ignoreList : [],
        quietUninstall : false,
        quarantineBeforeClean : true,
        quarantineDays : 7,
        theme : 'light',
        minimizeToTray : false,
        autoScan : 'off',
    });

    // Staying in the tray and the scheduled scans are saved like every other setting.
    await page.click('[data-setting="minimizeToTray"]');
    await waitToast(page, '设置已保存（演示）');
    await page.selectOption('#setAutoScan', 'monthly');
    await page.waitForFunction(() => window.calls.length === 7);
    const [tray, scan] = await page.evaluate(() => window.calls.slice(5).map((c) => c[1].settings));
    assert.equal(tray.minimizeToTray, true);
    assert.equal(scan.autoScan, 'monthly');
    assert.equal(scan.minimizeToTray, true);

    // The page lets "HTTP://" through; refuses other schemes and puts the saved address back.
    await page.fill('#setUpdateEndpoint', '  HTTP://updates.example/latest.json ');
    await page.press('#setUpdateEndpoint', 'Enter');
    await waitToast(page, '更新源地址已保存（演示）');
    assert.equal(await page.evaluate(() => window.appDebug.settings.updateEndpoint),
                 'HTTP://updates.example/latest.json');
    await page.fill('#setUpdateEndpoint', 'ftp://x/latest.json');
    await page.press('#setUpdateEndpoint', 'Enter');
    await waitToast(page, '更新源地址必须以 http:// 或 https:// 开头');
    assert.equal(await page.inputValue('#setUpdateEndpoint'), 'HTTP://updates.example/latest.json');
    // An empty endpoint is saved, and the update check then asks for one.
    await page.fill('#setUpdateEndpoint', '   ');
    await page.press('#setUpdateEndpoint', 'Enter');
    await page.waitForFunction(() => window.appDebug.settings.updateEndpoint === '');
    await page.click('#btnUpdate');
    await waitToast(page, '尚未配置更新源地址（设置 → 数据与日志）');
    await page.click('#btnUpdateDefault');
    await waitToast(page, '已填入默认更新源（演示）');
    assert.equal(await page.inputValue('#setUpdateEndpoint'), 'https://pimbelclean.example/latest.json');

    // Demo refusals, each behind its prefix.
    await page.click('#btnUpdateTest');
    await waitToast(page, '浏览器演示模式下无法检查更新');
    await page.click('#setAutostart');
    await waitToast(page, '设置失败：浏览器演示模式不修改开机启动项');
    assert.equal(await page.isChecked('#setAutostart'), false);
    assert.equal(await page.isDisabled('#setAutostart'), false);
    await page.click('#btnExport');
    await waitToast(page, '导出失败：浏览器演示模式下不提供诊断导出');
    await page.click('#btnClearHis');
    await page.click('[data-confirm="yes"]');
    await waitToast(page, '清空失败：浏览器演示模式不保存卸载历史');

    // A failing save keeps the change in the copy.
    await page.evaluate(() => window.appDebug.demoAnswers.set('save_settings', () => { throw '磁盘已满'; }));
    await page.click('[data-setting="saveHistory"]');
    await waitToast(page, '设置保存失败：磁盘已满');
    assert.equal(await page.evaluate(() => window.appDebug.settings.saveHistory), true);
    assert.deepEqual(problems, []);
    await page.close();
});

test('settings view: the update offer, its notes as text, and the test wording', async () => {
    const {page, problems} = await openView('settings');
    await recordCalls(page, [ 'check_update', 'open_url' ],
                      (cmd) => cmd === 'check_update' ? {
                          hasUpdate : true,
                          current : '2.0.0',
                          latest : '2.1.0',
                          url : 'https://updates.example/PimbelClean-2.1.0.exe',
                          notes : '<b>修复</b>\n两处问题',
                      }
                                                      : null);
    await page.click('#btnUpdate');
    await page.waitForSelector('.dlg .confirm-msg');
    assert.equal(await text(page, '.dlg .dlg-title'), '发现新版本 v2.1.0');
    assert.equal(await text(page, '.dlg .confirm-msg'),
                 '<b>修复</b>\n两处问题\n当前版本 v2.0.0，是否打开下载页面？');
    await page.click('[data-confirm="yes"]');
    await page.waitForFunction(() => window.calls.length === 2);
    assert.deepEqual(await page.evaluate(() => window.calls[1]),
                     [ 'open_url', {url : 'https://updates.example/PimbelClean-2.1.0.exe'} ]);

    await recordCalls(page, [ 'check_update' ],
                      () => ({hasUpdate : false, current : '2.0.0', latest : '1.9.0'}));
    await page.click('#btnUpdateTest');
    await waitToast(page, '连接正常：当前 v2.0.0，更新源 v1.9.0');
    await page.click('#btnUpdate');
    await waitToast(page, '当前已是最新版本 v2.0.0');
    assert.deepEqual(problems, []);
    await page.close();
});

test('settings view: the ignore-list editor, the update help and clearing the history', async () => {
    const {page, problems} = await openView('settings');
    await recordCalls(page, [ 'save_settings', 'clear_history' ]);
    await page.click('#btnIgnore');
    assert.equal(await text(page, '.dlg .dlg-title'), '忽略列表');
    await page.fill('#ignoreText',
                    '  D:\\Games\\Old  \r\n\nHKEY_CURRENT_USER\\Software\\Old\nD:\\Games\\Old\n');
    await page.click('[data-act="saveIgnore"]');
    await waitToast(page, '忽略列表已保存（2 项）（演示）');
    assert.equal(await page.$$eval('#modalRoot .dlg', (d) => d.length), 0);
    assert.equal(await text(page, '#btnIgnore'), '管理（2 项）');
    assert.deepEqual(await page.evaluate(() => window.calls[0][1].settings.ignoreList),
                     [ 'D:\\Games\\Old', 'HKEY_CURRENT_USER\\Software\\Old' ]);
    // The editor opens with the saved list; a failing save keeps it open.
    await page.click('#btnIgnore');
    assert.equal(await page.inputValue('#ignoreText'), 'D:\\Games\\Old\nHKEY_CURRENT_USER\\Software\\Old');
    await page.evaluate(() =>
                            window.appDebug.demoAnswers.set('save_settings', () => { throw '拒绝访问。'; }));
    await page.click('[data-act="saveIgnore"]');
    await waitToast(page, '保存失败：拒绝访问。');
    assert.equal(await page.$$eval('#modalRoot .dlg #ignoreText', (d) => d.length), 1);
    await page.click('.dlg [data-act="closeModal"]');

    await page.click('#btnUpdateHelp');
    assert.equal(await text(page, '.dlg .dlg-title'), '怎么配置更新源');
    assert.match(await text(page, '.help-code'), /"version": "2\.1\.0"/);
    await page.click('[data-act="copyManifest"]');
    await waitToast(page, '示例已复制');
    // Its × and "关闭" hide it and cancel nothing: no "已取消操作". A toast is shown in the click
    // itself, so it would be there at once.
    for (const close of ['.dlg-x', '.dlg-foot .btn']) {
        await page.evaluate(() => document.getElementById('toastWrap').replaceChildren());
        if (close === '.dlg-foot .btn')
            await page.click('#btnUpdateHelp');
        assert.equal(await text(page, `.dlg ${close}`), close === '.dlg-x' ? '×' : '关闭');
        await page.click(`.dlg ${close}`);
        assert.equal(await page.isHidden('#modalRoot'), true);
        assert.deepEqual(await toastTexts(page), []);
    }

    // Clearing the history drops the history groups from the leftover view and asks for a rescan.
    await page.click('#btnClearHis');
    assert.equal(await text(page, '.dlg .dlg-title'), '清空卸载历史');
    await page.click('[data-confirm="yes"]');
    await waitToast(page, '卸载历史已清空');
    assert.equal(await text(page, '#cntLeftover'), '1');
    await page.click('.nav-btn[data-view="leftover"]');
    assert.deepEqual(await texts(page, '.lo-grp .pname'), [ '无效快捷方式' ]);
    assert.equal(await text(page, '#loScanTime'), '尚未扫描');
    assert.deepEqual(problems, []);
    await page.close();
});
