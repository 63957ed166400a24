// Screenshots of the main views at the window's size, for people to look at (not compared).

import {mkdir} from 'node:fs/promises';
import {after, before, test} from 'node:test';

import {launchBrowser, serveUi, SHOT_DIR} from './harness.mjs';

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

test('screenshots of the main views', async () => {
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

    await page.click('.nav-btn[data-view="all"]');
    await page.click('[data-dact="uninstall"]');
    await shot('07-flow-dialog');
    await page.evaluate(() => {
        // Not awaited: the answer comes only when someone clicks.
        window.appDebug.confirm({
            title : '确认清理残留',
            message : '将清理 3 项，预计释放 1.2 GB。\n清理前会创建系统还原点。',
            confirmText : '确认清理',
            restore : true,
        });
    });
    await page.evaluate(() => document.querySelector('#toastWrap').replaceChildren());
    await shot('08-confirm');
    await page.close();
});
