// Screenshots of the main views and of every dialog step at the window's size, for people to look
// at (not compared).

import {mkdir} from 'node:fs/promises';
import {after, before, test} from 'node:test';

import {holdDemoScan, launchBrowser, releaseDemoScan, serveUi, SHOT_DIR} from './harness.mjs';

let server;
let browser;
before(async () => {
    server = await serveUi();
    browser = await launchBrowser();
    await mkdir(SHOT_DIR, {recursive : true});
});
after(async () => {
    await browser?.close();
    await server?.close();
});

test('screenshots of the main views and the uninstall flows', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => document.querySelectorAll('#rows .row').length === 18);
    const shot = async (name) => {
        await page.waitForTimeout(350); // let pop-in animations settle
        await page.screenshot({path : `${SHOT_DIR}${name}.png`});
    };
    await page.hover('#rows .row:nth-child(3)');
    await shot('01-all');

    await page.click('.nav-btn[data-view="large"]');
    await page.click('#btnBatch');
    await page.click('#rows .row:nth-child(1)');
    await page.click('#rows .row:nth-child(3)');
    await shot('02-large-batch');
    await page.click('#btnBatchCancel');

    await page.click('.nav-btn[data-view="all"]');
    await page.fill('#q', '没有这个程序');
    await shot('03-search-empty');
    await page.fill('#q', '');

    for (const [i, view] of [[ '04', 'startup' ], [ '05', 'leftover' ], [ '06', 'settings' ]]) {
        await page.click(`.nav-btn[data-view="${view}"]`);
        await shot(`${i}-${view}`);
    }

    // The uninstall flow, one dialog per step.
    await page.click('.nav-btn[data-view="all"]');
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
    // The demo scan waits for the test, so the scanning dialog can be taken at leisure.
    await holdDemoScan(page);
    await page.click('[data-dact="uninstall"]');
    await shot('07-flow-confirm');
    await page.click('[data-act="startProgress"]');
    await page.waitForFunction(() => document.querySelectorAll('#plog .log-line').length >= 3);
    await shot('08-flow-progress');
    await page.waitForSelector('text=正在扫描残留文件与注册表项…', {timeout : 10000});
    await shot('09-flow-scan');
    await releaseDemoScan(page);
    await page.waitForSelector('#stepItems');
    await shot('10-flow-leftovers');
    await page.click('#stepClean');
    await shot('11-flow-clean-confirm');
    await page.click('[data-confirm="yes"]');
    await page.waitForSelector('.figs');
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
    await shot('12-flow-result');
    await page.click('[data-act="showHistory"]');
    await page.waitForSelector('.hist-list, .empty-note');
    await shot('13-flow-history');
    await page.click('.dlg-foot [data-act="historyClose"]');

    await page.click('.nav-btn[data-view="all"]');
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
    await page.click('[data-dact="force"]');
    await page.waitForSelector('#fpOpts:not([hidden])');
    await shot('14-force-preview');
    await page.click('.dlg-x');
    await page.click('.nav-btn[data-view="system"]');
    await page.click('#rows .row:first-child');
    await page.click('[data-dact="force"]');
    await page.waitForSelector('#fpBox.warn-box');
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
    await shot('15-force-blocked');
    await page.click('.dlg-x');
    await page.click('.nav-btn[data-view="all"]');

    await page.click('#btnBatch');
    for (let i = 1; i <= 8; i++)
        await page.click(`#rows .row:nth-child(${i}) .rcb`);
    await page.click('#btnBatchGo');
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
    await shot('16-batch-confirm');
    await page.click('[data-act="startProgress"]');
    await page.waitForFunction(
        () => /（2\/8）$/.test(document.getElementById('realTitle')?.textContent ?? ''), null,
        {timeout : 10000});
    await shot('17-batch-progress');
    await page.click('.dlg-foot [data-act="closeModal"]');

    // Nothing found after a run.
    await page.evaluate(() => {
        window.appDebug.demo.scan = () => [];
        document.querySelector('#toastWrap').replaceChildren();
    });
    await page.click('#btnBatch');
    await page.click('[data-dact="uninstall"]');
    await page.click('[data-act="startProgress"]');
    await page.waitForSelector('.big-ok', {timeout : 10000});
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
    await shot('18-flow-nothing-found');
    await page.close();
});

test('screenshots of the leftover, startup and settings dialogs', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => document.querySelectorAll('#rows .row').length === 18);
    const shot = async (name) => {
        await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
        await page.waitForTimeout(350);
        await page.screenshot({path : `${SHOT_DIR}${name}.png`});
    };
    const closeDialog = () => page.click('.dlg [data-confirm="no"], .dlg-foot [data-act="closeModal"]');

    await page.click('.nav-btn[data-view="leftover"]');
    await page.click('.lo-grp:nth-child(3) .lo-ghead .pname');
    await page.evaluate(() => document.querySelector('#content').scrollTo(0, 400));
    await shot('09-leftover-open-group');
    await page.click('#btnClean');
    await shot('10-leftover-clean-confirm');
    await closeDialog();

    await page.click('.nav-btn[data-view="startup"]');
    await page.click('#startupRows .st-row:nth-child(2) .st-del');
    await shot('11-startup-remove-confirm');
    await closeDialog();

    await page.click('.nav-btn[data-view="settings"]');
    await page.evaluate(() => document.querySelector('#content').scrollTo(0, 10000));
    await shot('12-settings-bottom');
    await page.click('#btnUpdateHelp');
    await shot('13-settings-update-help');
    await closeDialog();
    await page.click('#btnIgnore');
    await page.fill('#ignoreText', 'D:\\Games\\Old\nHKEY_CURRENT_USER\\Software\\Old');
    await shot('14-settings-ignore-list');
    await closeDialog();
    await page.click('#btnClearHis');
    await shot('15-settings-clear-history');
    await closeDialog();
    await page.evaluate(() => {
        window.appDebug.demoAnswers.set('check_update',
                                        () => ({
                                            hasUpdate : true,
                                            current : '2.0.0',
                                            latest : '2.1.0',
                                            url : 'https://updates.example/PimbelClean-2.1.0.exe',
                                            notes : '修复若干问题\n界面细节调整',
                                        }));
    });
    await page.click('#btnUpdate');
    await page.waitForSelector('.dlg .confirm-msg');
    await shot('16-update-offer');
    await page.close();
});
