// Sample data shown when the page runs in a plain browser. Dates are relative to the moment the
// page opens so the "recent" view never empties out. Pure: importable by node.

const DAY = 86400000;

function isoDay(now, daysAgo) { return new Date(now - daysAgo * DAY).toISOString().slice(0, 10); }

function isoStamp(now, daysAgo) {
    return new Date(now - daysAgo * DAY).toISOString().replace(/\.\d{3}Z$/, 'Z');
}

// [id, name, publisher, version, days ago (null: not recorded), MB, system, install location, uninstall
// command]
const PROGRAMS = [
    [
        'hkcu:WeChat', '微信', '腾讯', '3.9.12.17', 12, 486, false, 'C:\\Program Files\\Tencent\\WeChat',
        '"C:\\Program Files\\Tencent\\WeChat\\Uninstall.exe"'
    ],
    [
        'hklm32:QQ', 'QQ', '腾讯', '9.9.15', 45, 612, false, 'C:\\Program Files\\Tencent\\QQNT',
        '"C:\\Program Files\\Tencent\\QQNT\\Uninstall.exe"'
    ],
    [
        'hklm32:WeMeet', '腾讯会议', '腾讯', '3.28.1', 210, 350, false, 'D:\\Apps\\WeMeet',
        'D:\\Apps\\WeMeet\\uninst.exe'
    ],
    [
        'hklm64:7-Zip', '7-Zip 24.08 (x64)', 'Igor Pavlov', '24.08', 400, 5.6, false,
        'C:\\Program Files\\7-Zip\\', '"C:\\Program Files\\7-Zip\\Uninstall.exe"'
    ],
    [
        'hkcu:{771FD6B0-FA20-440A-A002-3B3BAC16DC50}_is1', 'Visual Studio Code', 'Microsoft Corporation',
        '1.95.3', 20, 380, false, 'C:\\Users\\demo\\AppData\\Local\\Programs\\Microsoft VS Code\\',
        '"C:\\Users\\demo\\AppData\\Local\\Programs\\Microsoft VS Code\\unins000.exe"'
    ],
    [
        'hklm32:Microsoft Edge', 'Microsoft Edge', 'Microsoft Corporation', '131.0.2903.86', 3, 620, true,
        'C:\\Program Files (x86)\\Microsoft\\Edge\\Application',
        '"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\setup.exe" --uninstall'
    ],
    [
        'hklm64:{D5D19E2F-7189-42FE-8103-92CD1FA457C2}',
        'Microsoft Visual C++ 2015-2022 Redistributable (x64)', 'Microsoft Corporation', '14.40.33810.0', 300,
        25, true, '', 'MsiExec.exe /X{D5D19E2F-7189-42FE-8103-92CD1FA457C2}'
    ],
    [
        'hklm32:{8E1E8A52-1B1B-4C57-A0A2-FC8F3E57E5D6}', 'Windows Software Development Kit',
        'Microsoft Corporation', '10.1.22621.3233', 700, 2150, true,
        'C:\\Program Files (x86)\\Windows Kits\\10\\', 'MsiExec.exe /X{8E1E8A52-1B1B-4C57-A0A2-FC8F3E57E5D6}'
    ],
    [
        'hklm64:{AC76BA86-1033-FFFF-7760-BC15014EA700}', 'Adobe Acrobat Reader (64-bit)', 'Adobe',
        '24.004.20272', 90, 1450, false, 'C:\\Program Files\\Adobe\\Acrobat DC\\',
        'MsiExec.exe /I{AC76BA86-1033-FFFF-7760-BC15014EA700}'
    ],
    [
        'hklm32:Steam', 'Steam', 'Valve Corporation', '2.10.91.91', 600, 2300, false, 'D:\\Steam',
        'D:\\Steam\\uninstall.exe'
    ],
    [
        'hkcu:QingwuNotes', '青梧笔记', '青梧软件', '5.2.0', 8, 210, false,
        'C:\\Users\\demo\\AppData\\Local\\QingwuNotes',
        'C:\\Users\\demo\\AppData\\Local\\QingwuNotes\\Update.exe --uninstall'
    ],
    [
        'hklm64:Kingsoft Office', 'WPS Office', '金山办公', '12.1.0.18608', 150, 1100, false,
        'C:\\Program Files\\Kingsoft\\WPS Office', 'C:\\Program Files\\Kingsoft\\WPS Office\\uninst.exe'
    ],
    [
        'hklm32:CloudMusic', '网易云音乐', '网易', '3.0.1.5106', 60, 320, false, 'D:\\CloudMusic',
        'D:\\CloudMusic\\uninst.exe'
    ],
    [
        'hklm64:Git_is1', 'Git', 'The Git Development Community', '2.47.1', 30, 330, false,
        'C:\\Program Files\\Git\\', '"C:\\Program Files\\Git\\unins000.exe"'
    ],
    [
        'hklm64:{1B5E7C3A-5E1F-4B6E-9C43-0F5C7A1E9D21}', 'Node.js', 'Node.js Foundation', '20.18.1', 180, 98,
        false, 'C:\\Program Files\\nodejs\\', 'MsiExec.exe /X{1B5E7C3A-5E1F-4B6E-9C43-0F5C7A1E9D21}'
    ],
    [
        'hkcu:{4F0E1C0C-1D1B-4D0E-9C9C-3E3D2B1A0F17}', 'Python 3.12.7 (64-bit)', 'Python Software Foundation',
        '3.12.7150.0', 250, 110, false, '',
        '"C:\\Users\\demo\\AppData\\Local\\Package Cache\\python-3.12.7-amd64.exe" /uninstall'
    ],
    [
        'hklm32:OldDriverHelper', '旧版驱动助手', '', '', null, 0, false, '',
        'C:\\Tools\\DriverHelper\\uninstall.exe'
    ],
    [
        'hklm64:Blender', 'Blender', 'Blender Foundation', '4.2.3', 100, 9800, false,
        'C:\\Program Files\\Blender Foundation\\Blender 4.2\\',
        '"C:\\Program Files\\Blender Foundation\\Blender 4.2\\uninstall.exe"'
    ],
];

/** Eighteen `InstalledProgram` records, as `list_programs` would answer them. */
export function samplePrograms(now = Date.now()) {
    return PROGRAMS.map(([ id, name, publisher, version, days, mb, system, loc, un ]) => ({
                            id,
                            name,
                            publisher,
                            version,
                            installDate : days === null ? '' : isoDay(now, days),
                            installLocation : loc,
                            uninstallString : un,
                            quietUninstallString : '',
                            estimatedSizeKb : Math.round(mb * 1024),
                            hive : id.slice(0, id.indexOf(':')),
                            iconSource : '',
                            iconIndex : 0,
                            system,
                        }));
}

// Packaged apps: [full name, name, publisher, days since install, MB, system]
const STORE_APPS = [
    [ 'QingwuSoft.StickyNotes_3.8.2.0_x64__n8cq1r7dk5xfa', '青梧便签', '青梧软件', 20, 48, false ],
    [ 'YunlanLab.Weather_2.1.0.0_x64__3kq9vt2ax8hrj', '云岚天气', '云岚实验室', 200, 36, false ],
    [ 'PixelBay.PhotoEdit_1.4.7.0_x64__7b2rz0wnd3k6e', '像素湾修图', '像素湾', 60, 420, false ],
    [
        'Windows.ShellExperienceHost_10.0.22621.1_neutral_neutral_cw5n1h2txyewy', 'Windows 外壳体验主机',
        'Windows', 400, 120, true
    ],
];

/** Four packaged apps, as `list_store_apps` would answer them; the last one Windows will not remove. */
export function sampleStoreApps(now = Date.now()) {
    return STORE_APPS.map(([ full, name, publisher, days, mb, system ]) => ({
                              id : `appx:${full}`,
                              name,
                              publisher,
                              version : full.split('_')[1],
                              installDate : days === null ? '' : isoDay(now, days),
                              installLocation : `C:\\Program Files\\WindowsApps\\${full}`,
                              uninstallString : `Remove-AppxPackage -Package '${full}'`,
                              quietUninstallString : '',
                              estimatedSizeKb : Math.round(mb * 1024),
                              hive : 'appx',
                              iconSource : '',
                              iconIndex : 0,
                              system,
                          }));
}

// [id, name, command, source, publisher, impact, enabled, location]
const STARTUP = [
    [
        'run|HKCU|WeChat', 'WeChat', '"C:\\Program Files\\Tencent\\WeChat\\WeChat.exe" /autorun',
        '注册表 · HKCU\\Run', '腾讯', 'high', true, 'C:\\Program Files\\Tencent\\WeChat\\WeChat.exe'
    ],
    [
        'run|HKCU|QQNT', 'QQNT', '"C:\\Program Files\\Tencent\\QQNT\\QQ.exe" /background',
        '注册表 · HKCU\\Run', '腾讯', 'high', true, 'C:\\Program Files\\Tencent\\QQNT\\QQ.exe'
    ],
    [
        'run|HKCU|Steam', 'Steam', '"D:\\Steam\\steam.exe" -silent', '注册表 · HKCU\\Run',
        'Valve Corporation', 'high', false, 'D:\\Steam\\steam.exe'
    ],
    [
        'run|HKCU|QingwuNotes', 'QingwuNotes',
        'C:\\Users\\demo\\AppData\\Local\\QingwuNotes\\QingwuNotes.exe --startup', '注册表 · HKCU\\Run',
        '青梧软件', 'mid', true, 'C:\\Users\\demo\\AppData\\Local\\QingwuNotes\\QingwuNotes.exe'
    ],
    [
        'run|HKCU|CloudMusic', 'CloudMusic', '"D:\\CloudMusic\\cloudmusic.exe" --silent',
        '注册表 · HKCU\\Run', '网易', 'mid', false, 'D:\\CloudMusic\\cloudmusic.exe'
    ],
    [
        'run|HKLM|SecurityHealth', 'SecurityHealth', '%windir%\\system32\\SecurityHealthSystray.exe',
        '注册表 · HKLM\\Run', 'Microsoft Corporation', 'low', true,
        'C:\\Windows\\System32\\SecurityHealthSystray.exe'
    ],
    [
        'run|HKLM|RtkAudUService', 'RtkAudUService',
        '"C:\\Windows\\System32\\RtkAudUService64.exe" -background', '注册表 · HKLM\\Run',
        'Realtek Semiconductor', 'low', true, 'C:\\Windows\\System32\\RtkAudUService64.exe'
    ],
    [
        'run|HKLM|WPS Office', 'WPS Office',
        '"C:\\Program Files\\Kingsoft\\WPS Office\\ksolaunch.exe" /autorun', '注册表 · HKLM\\Run (32 位)',
        '金山办公', 'mid', true, 'C:\\Program Files\\Kingsoft\\WPS Office\\ksolaunch.exe'
    ],
    [
        'run|HKLM|AdobeAAMUpdater', 'AdobeAAMUpdater',
        '"C:\\Program Files (x86)\\Common Files\\Adobe\\OOBE\\UpdaterStartupUtility.exe"',
        '注册表 · HKLM\\Run (32 位)', 'Adobe', 'mid', false,
        'C:\\Program Files (x86)\\Common Files\\Adobe\\OOBE\\UpdaterStartupUtility.exe'
    ],
    [
        'folder|C:\\Users\\demo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\同步助手.lnk',
        '同步助手', 'C:\\Tools\\SyncHelper\\sync.exe', '启动文件夹（当前用户）', '', 'low', true,
        'C:\\Tools\\SyncHelper\\sync.exe'
    ],
    [
        'folder|C:\\Users\\demo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\旧版驱动助手.lnk',
        '旧版驱动助手',
        'C:\\Users\\demo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\旧版驱动助手.lnk',
        '启动文件夹（当前用户）', '', 'low', true, ''
    ],
    [
        'folder|C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\Git Credential Helper.lnk',
        'Git Credential Helper', 'C:\\Program Files\\Git\\mingw64\\bin\\git-credential-manager.exe',
        '启动文件夹（所有用户）', 'The Git Development Community', 'high', true,
        'C:\\Program Files\\Git\\mingw64\\bin\\git-credential-manager.exe'
    ],
];

/** Twelve `StartupItem` records, as `list_startup` would answer them. */
export function sampleStartup() {
    return STARTUP.map(([ id, name, command, source, publisher, impact, enabled, location ]) => ({
                           id,
                           name,
                           command,
                           source,
                           publisher,
                           impact,
                           enabled,
                           location,
                       }));
}

function folder(path, sizeKb, count, confidence) {
    return {id : `fs|${path}`, kind : 'folder', path, sizeKb, count, confidence};
}

function reg(hive, sub, count) {
    const full = hive === 'HKCU' ? 'HKEY_CURRENT_USER' : 'HKEY_LOCAL_MACHINE';
    return {
        id : `reg|${hive}|${sub}`,
        kind : 'reg',
        path : `${full}\\${sub}`,
        sizeKb : 0,
        count,
        confidence : 'low'
    };
}

function shortcut(path) {
    return {id : `fs|${path}`, kind : 'file', path, sizeKb : 2, count : 1, confidence : 'low'};
}

function report(id, kind, name, uninstalledAt, items) {
    let sizeKb = 0;
    let fileCount = 0;
    let regCount = 0;
    for (const it of items) {
        sizeKb += it.sizeKb;
        if (it.kind === 'reg')
            regCount += it.count;
        else
            fileCount += kind === 'shortcuts' ? 1 : it.count;
    }
    return {id, kind, name, uninstalledAt, sizeKb, fileCount, regCount, items};
}

/** Three groups of uninstalled programs and one of dead shortcuts, as `scan_all_leftovers` answers. */
export function sampleLeftovers(now = Date.now()) {
    return [
        report('hist:迅影播放器', 'history', '迅影播放器', isoStamp(now, 2),
               [
                   folder('C:\\Program Files (x86)\\Xunying\\Player', 186420, 412, 'high'),
                   folder('C:\\Users\\demo\\AppData\\Roaming\\Xunying', 52310, 96, 'high'),
                   folder('C:\\ProgramData\\XunyingUpdate', 8420, 11, 'low'),
                   reg('HKCU', 'Software\\Xunying\\Player', 14),
                   reg('HKLM', 'SOFTWARE\\WOW6432Node\\Xunying', 6),
               ]),
        report('hist:极光压缩', 'history', '极光压缩', isoStamp(now, 40),
               [
                   folder('C:\\Program Files\\AuroraZip', 24576, 38, 'high'),
                   reg('HKCU', 'Software\\AuroraZip', 3),
               ]),
        report('hist:星图设计助手', 'history', '星图设计助手', isoStamp(now, 400),
               [
                   folder('D:\\Design\\StarMap', 402113, 1208, 'high'),
                   folder('C:\\Users\\demo\\AppData\\Local\\StarMap', 91234, 305, 'high'),
                   folder('C:\\Users\\demo\\AppData\\Local\\StarMap Cache', 311040, 2875, 'high'),
                   folder('C:\\Users\\demo\\AppData\\Roaming\\StarMap', 1520, 9, 'low'),
                   folder('C:\\ProgramData\\StarMap', 640, 4, 'low'),
                   reg('HKCU', 'Software\\StarMap', 21),
                   reg('HKLM', 'SOFTWARE\\StarMap', 5),
               ]),
        report(
            'shortcuts', 'shortcuts', '无效快捷方式', '',
            [
                shortcut('C:\\Users\\demo\\Desktop\\迅影播放器.lnk'),
                shortcut('C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\极光压缩\\极光压缩.lnk'),
            ]),
    ];
}

/** What `list_quarantine` answers in demo mode: one cleaning and one forced removal to undo. */
export function sampleQuarantine() {
    const day = 86400000;
    const stamp = (ms) => new Date(ms).toISOString().replace(/\.\d+Z$/, 'Z');
    const now = Date.now();
    return {
        days : 7,
        totalKb : 512000 + 86000,
        records : [
            {
                id : '20261216T093000Z-0001',
                kind : 'clean',
                program : '示例播放器',
                createdAt : stamp(now - day),
                expiresAt : stamp(now + 6 * day),
                sizeKb : 86000,
                items : [
                    {
                        id : 'fs|C:\\ProgramData\\SamplePlayer',
                        path : 'C:\\ProgramData\\SamplePlayer',
                        kind : 'folder',
                        sizeKb : 86000,
                        count : 41
                    },
                    {
                        id : 'reg|HKCU|Software\\SamplePlayer',
                        path : 'HKEY_CURRENT_USER\\Software\\SamplePlayer',
                        kind : 'reg',
                        sizeKb : 0,
                        count : 12
                    },
                ],
            },
            {
                id : '20261215T080000Z-0002',
                kind : 'force',
                program : '示例编辑器',
                createdAt : stamp(now - 2 * day),
                expiresAt : stamp(now + 5 * day),
                sizeKb : 512000,
                items : [
                    {
                        id : '',
                        path : 'C:\\Program Files\\SampleEditor',
                        kind : 'folder',
                        sizeKb : 512000,
                        count : 830
                    },
                    {
                        id : '',
                        path :
                            'HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SampleEditor',
                        kind : 'reg',
                        sizeKb : 0,
                        count : 9
                    },
                ],
            },
        ],
    };
}
