// What the uninstall flows show in a plain browser: the seven log lines of a simulated run, the
// leftovers a fake scan finds and the forced preview and result, all made up from the program entry.
// Pure: importable by node. Nothing is changed anywhere.

export const DEMO_STEP_MS = 150;
export const DEMO_SCAN_MS = 2100;

/** The seven lines a simulated run logs as its bar advances. */
export function demoRunLines(job, {force = false} = {}) {
    const dir = job.path || '（未记录安装目录）';
    return force ? [
        `检查安装目录 ${dir}`,
        '枚举占用安装目录的进程…',
        '没有需要结束的进程',
        `删除安装目录 ${dir}`,
        '删除开始菜单与桌面快捷方式',
        '删除注册表卸载项',
        '强制卸载步骤已全部完成 ✓',
    ]
                 : [
                       `启动 ${job.uninstallString || job.quietUninstallString || ''}`,
                       '卸载程序已启动，等待其完成…',
                       '正在删除程序文件…',
                       '正在删除开始菜单与桌面快捷方式…',
                       '正在清除注册表卸载项…',
                       `「${job.name}」卸载程序已退出`,
                       '退出码 0 · 卸载程序已正常结束',
                   ];
}

/** Leftovers a fake scan finds for a job: its folders and registry key. */
export function demoScanItems(job) {
    const name = job.name || 'App';
    const items = [];
    if (job.path)
        items.push({
            id : `demo|${job.id}|dir`,
            kind : 'folder',
            path : job.path,
            sizeKb : 3240,
            count : 17,
            confidence : 'high'
        });
    items.push({
        id : `demo|${job.id}|roaming`,
        kind : 'folder',
        path : `C:\\Users\\demo\\AppData\\Roaming\\${name}`,
        sizeKb : 18620,
        count : 64,
        confidence : 'high',
    });
    items.push({
        id : `demo|${job.id}|data`,
        kind : 'folder',
        path : `C:\\ProgramData\\${name}`,
        sizeKb : 512,
        count : 3,
        confidence : 'low',
    });
    items.push({
        id : `demo|${job.id}|reg`,
        kind : 'reg',
        path : `HKCU\\Software\\${job.pub || name}\\${name}`,
        sizeKb : 0,
        count : 12,
        confidence : 'high',
    });
    return items;
}

/** `ForcePreview` for a job: system components are refused, the rest planned from the entry. */
export function demoForcePreview(job) {
    const empty = {blocked : '', dir : '', processes : [], registryKey : '', shared : [], notes : []};
    if (job.system)
        return {...empty, blocked : '该条目被识别为系统组件，强制卸载已拒绝；请使用官方卸载程序'};
    return {
        ...empty,
        dir : job.path || '',
        registryKey : `HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${job.name}`,
        notes : job.path ? [] : [ '注册表未记录安装目录，已跳过文件删除（可稍后在「残留清理」中处理）' ],
    };
}

/** `ForceResult` of a simulated forced removal with the chosen switches. */
export function demoForceResult(job, {deleteDirectory = true, deleteRegistry = true} = {}) {
    const p = demoForcePreview(job);
    const dir = deleteDirectory ? p.dir : '';
    const registryKey = deleteRegistry ? p.registryKey : '';
    return {
        ok : true,
        killed : [],
        killFailed : [],
        dir,
        dirRemoved : Boolean(dir),
        dirError : '',
        registryKey,
        registryRemoved : Boolean(registryKey),
        registryError : '',
        freedKb : dir ? Math.round((Number(job.size) || 0) * 1024) : 0,
        notes : p.notes,
    };
}
