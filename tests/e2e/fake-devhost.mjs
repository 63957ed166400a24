// A stand-in back end for the live-mode tests: the devhost's stdio protocol (one JSON message per
// line each way) over a small fixed program list. Use: PIMBEL_DEVHOST="node tests/e2e/fake-devhost.mjs"

import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {createInterface} from 'node:readline';

import {contentTypeOf, UI_DIR, uiFile} from './harness.mjs';

const GB = 1073741824;
const ICON = `data:image/png;base64,${readFileSync(join(UI_DIR, 'icon.png')).toString('base64')}`;

function program(id, name, publisher, version, installDate, installLocation, estimatedSizeKb,
                 system = false) {
    return {
        id,
        name,
        publisher,
        version,
        installDate,
        installLocation,
        uninstallString : installLocation ? `"${installLocation}\\uninstall.exe"` : 'MsiExec.exe /X{0}',
        quietUninstallString : '',
        estimatedSizeKb,
        hive : id.slice(0, id.indexOf(':')),
        iconSource : '',
        iconIndex : 0,
        system,
    };
}

const today = new Date().toISOString().slice(0, 10);
const PROGRAMS = [
    program('hklm64:Alpha', 'Alpha 编辑器', 'Alpha Soft', '1.2.3', today, 'C:\\Program Files\\Alpha', 204800),
    program('hklm32:{B-2}', 'Beta 播放器', '', '', '2019-05-01', 'D:\\Apps\\Beta', 0),
    program('hkcu:Gamma', 'Gamma', 'Gamma Ltd', '7.0', '2023-01-15', '', 0),
    program('hklm64:Delta', 'Microsoft Delta Runtime', 'Microsoft Corporation', '14.0', '2024-02-02',
            'C:\\Windows\\Delta', 512, true),
    program('hkcu32:<i>Epsilon</i>', '<i>Epsilon</i>', 'E & Co', '0.9', '', 'E:\\Tools\\Epsilon', 1024),
];
// While the file named by PIMBEL_FAKE_EXTRA exists (see fake-programs.sh), one more program is listed.
const EXTRA = process.env.PIMBEL_FAKE_EXTRA;
const ADDED = program('hkcu:RefreshProbe', '刷新后出现的程序', '', '', '', '', 0);
// Measured sizes in bytes; Beta crosses into "large", Gamma stays unmeasured.
const SIZES = {
    'hklm64:Alpha' : 250 * 1048576,
    'hklm32:{B-2}' : 3 * GB,
    'hkcu32:<i>Epsilon</i>' : 5 * 1048576
};

const DISKS = {
    C : {drive : 'C:', system : true, total : 500 * GB, free : 120 * GB, used : 380 * GB},
    D : {drive : 'D:', system : false, total : 1000 * GB, free : 900 * GB, used : 100 * GB},
};

const COMMANDS = {
    list_programs : () => (EXTRA && existsSync(EXTRA) ? [...PROGRAMS, ADDED ] : PROGRAMS),
    // Packaged apps only in the demo and the Wine tests: none here.
    list_store_apps : () => [],
    compute_size : ({id}) => SIZES[id] ?? 0,
    get_program_icon : ({id}) => (id === 'hklm64:Alpha' ? ICON : null),
    is_elevated : () => false,
    get_settings : () => ({autoScanLeftover : false, forceConfirm : true}),
    disk_info : ({drive}) => DISKS[drive ?? 'C'] ?? null,
    open_in_explorer : () => null,
    restart_as_admin : () => null,
    list_startup : () => [],
    scan_all_leftovers : () => [],
    running_work : () => [],
};
// Pool commands answer after a while, so several are in flight at once.
const SLOW = new Set([ 'compute_size', 'get_program_icon' ]);

function answer(msg) {
    const {id} = msg;
    if (msg.asset !== undefined) {
        const file = uiFile(msg.asset);
        if (!file)
            return {id, ok : false, error : 'asset not found'};
        try {
            const base64 = readFileSync(file).toString('base64');
            return {id, ok : true, result : {contentType : contentTypeOf(file), base64}};
        } catch {
            return {id, ok : false, error : 'asset not found'};
        }
    }
    if (msg.window !== undefined)
        return {id, ok : true, result : null};
    const fn = COMMANDS[msg.cmd];
    if (!fn)
        return {id, ok : false, error : `command ${msg.cmd} not found`};
    return {id, ok : true, result : fn(msg.args ?? {})};
}

const send = (obj) => process.stdout.write(`${JSON.stringify(obj)}\n`);

createInterface({input : process.stdin}).on('line', (line) => {
    let msg;
    try {
        msg = JSON.parse(line);
    } catch {
        return;
    }
    if (SLOW.has(msg.cmd))
        setTimeout(() => send(answer(msg)), 40 + Math.floor(Math.random() * 60));
    else
        send(answer(msg));
});
