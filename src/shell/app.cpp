#include "shell/app.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bridge/app_state.h"
#include "bridge/command_table.h"
#include "bridge/dispatcher.h"
#include "bridge/request_router.h"
#include "bridge/work_board.h"
#include "core/strict_json.h"
#include "leftover/quarantine_commands.h"
#include "page/content_type.h"
#include "page/embedded_assets.h"
#include "platform/com.h"
#include "platform/system_error.h"
#include "platform/wide.h"
#include "shell/answer_pump.h"
#include "shell/fatal.h"
#include "shell/main_window.h"
#include "shell/notify_area.h"
#include "shell/previous_instance.h"
#include "shell/resident.h"
#include "shell/runtime_library.h"
#include "shell/runtime_locator.h"
#include "shell/single_instance.h"
#include "shell/system_theme.h"
#include "shell/theme_rules.h"
#include "shell/webview_data_folder.h"
#include "shell/webview_host.h"
#include "store/store_files.h"
#include "system/commands.h"

namespace pimbel::shell {

namespace {

// The window's page files reach the web view through its resource requests; only the development
// host serves them by message.
constexpr std::string_view asset_request_refused_text = "窗口程序不按消息提供页面文件";

std::optional<page::PageFile> embedded_page_file(std::string_view name) {
    const std::optional<std::string_view> bytes = page::find_embedded_asset(name);
    if (!bytes) {
        return std::nullopt;
    }
    return page::PageFile{*bytes, page::content_type_for(name)};
}

// The window, the view and the page in the theme now in force.
struct Theme {
    ThemeState state;
    MainWindow* window = nullptr;
    WebViewHost* host = nullptr;
    // The start page as last served, with the theme on it; the view copies it when it is served.
    std::string start_page;

    void apply() const {
        if (window != nullptr) {
            window->set_dark(state.dark());
        }
        if (host != nullptr) {
            host->set_background(page_background(state.dark()));
        }
    }

    void choose(ThemeChoice choice) {
        state.choice = choice;
        apply();
    }

    // Windows' app theme may have changed: the page hears of it even when its own choice is fixed,
    // so that "跟随系统" is right the moment it is chosen.
    void system_changed() {
        const bool dark = read_system_dark();
        if (dark == state.system_dark) {
            return;
        }
        state.system_dark = dark;
        apply();
        if (host != nullptr) {
            host->post_notice(system_theme_notice(dark));
        }
    }

    std::optional<page::PageFile> page_file(std::string_view name) {
        std::optional<page::PageFile> file = embedded_page_file(name);
        if (file && name == main_window_config.page) {
            start_page = themed_start_page(file->bytes, state);
            file->bytes = start_page;
        }
        return file;
    }
};

void apply(MainWindow& window, Theme& theme, bridge::WindowOp op) {
    switch (op) {
    case bridge::WindowOp::theme_light:
        theme.choose(ThemeChoice::light);
        break;
    case bridge::WindowOp::theme_dark:
        theme.choose(ThemeChoice::dark);
        break;
    case bridge::WindowOp::theme_system:
        theme.choose(ThemeChoice::system);
        break;
    case bridge::WindowOp::minimize:
        window.minimize();
        break;
    case bridge::WindowOp::toggle_maximize:
        window.toggle_maximize();
        break;
    case bridge::WindowOp::close:
        window.close();
        break;
    case bridge::WindowOp::start_dragging:
        window.start_dragging();
        break;
    }
}

// Work that a failure of the page must not end: removing a program and deleting what it left.
bool work_running(const bridge::Dispatcher& dispatcher) {
    for (const char* command : {"run_uninstall", "force_uninstall", "clean_leftovers"}) {
        if (dispatcher.running(command) > 0) {
            return true;
        }
    }
    return false;
}

// The work whose end is announced from the tray when the window is hidden by then.
std::optional<WorkKind> announced_work(std::string_view message) {
    const auto request = core::parse_json_strict(message);
    if (!request || !request->is_object()) {
        return std::nullopt;
    }
    const std::string command = request->value("cmd", std::string());
    if (command == "run_uninstall" || command == "force_uninstall") {
        return WorkKind::uninstall;
    }
    if (command == "clean_leftovers") {
        return WorkKind::cleaning;
    }
    return std::nullopt;
}

} // namespace

int run_app() {
    // The web view calls back on this thread through its message loop, which needs an STA.
    const platform::com_apartment apartment;
    if (FAILED(apartment.result())) {
        fatal_exit("无法初始化 COM：" + platform::hresult_text(apartment.result()));
    }

    // The copy that restarted this one as administrator still holds the instance guard for a moment.
    const bool elevated = system::running_elevated();
    if (elevated) {
        wait_for_previous_instance();
    }
    // One copy per user session: a second start shows the resident window and ends.
    const InstanceGuard guard = InstanceGuard::acquire();
    if (!guard.first()) {
        activate_resident_instance();
        return 0;
    }

    // Everything that can be checked before a window appears is checked first, so a machine
    // without the runtime never sees a window flash up, and nothing is written.
    if (const auto runtime = load_installed_runtime(); !runtime) {
        fatal_exit(runtime.error());
    }
    const auto data_folder = prepare_webview_data_folder(elevated);
    if (!data_folder) {
        fatal_exit(data_folder.error());
    }

    // Before any command can touch the quarantine: what a killed run left is finished or undone.
    leftover::quarantine_start_up();
    bridge::AppState state;
    // Read before the window exists, so its first paint, its frame and the page's first paint are all
    // in the user's theme. Reading never makes the configuration folder.
    Theme theme;
    theme.state = {theme_choice(store::load_saved_settings().theme), read_system_dark()};
    // What an uninstall or a cleaning leaves for the page loaded after a crash.
    bridge::WorkBoard work;
    std::unique_ptr<WebViewHost> host;
    std::unique_ptr<Resident> resident;
    // Notices from the tray go to the page load that last spoke to the host: the one now shown.
    std::uint64_t latest_load = 0;
    std::unique_ptr<MainWindow> window = MainWindow::create(
        main_window_config, MainWindow::Hooks{
                                .on_layout =
                                    [&host](PixelRect content) {
                                        if (host) {
                                            host->set_bounds(content);
                                        }
                                    },
                                .on_moved =
                                    [&host] {
                                        if (host) {
                                            host->notify_parent_moved();
                                        }
                                    },
                                .on_focus =
                                    [&host] {
                                        if (host) {
                                            host->focus();
                                        }
                                    },
                                .on_destroyed =
                                    [&host, &resident] {
                                        if (host) {
                                            host->shut_down();
                                        }
                                        // No icon may outlive the program.
                                        if (resident) {
                                            resident->tray().remove();
                                        }
                                        PostQuitMessage(0);
                                    },
                                .on_system_theme = [&theme] { theme.system_changed(); },
                                .set_frame_attribute = {},
                                .on_close = [&resident] { return resident && resident->close_requested(); },
                            });
    if (!window) {
        fatal_exit("无法创建主窗口：" + platform::last_error_text());
    }
    // Each answer goes out with the load of the page that asked, and only to that load.
    const std::unique_ptr<AnswerPump> pump =
        AnswerPump::create([&host, &work](std::string answer, std::uint64_t load) {
            if (host && host->post_json(answer, load)) {
                work.delivered(answer);
            }
        });
    if (!pump) {
        fatal_exit("无法创建应答消息窗口：" + platform::last_error_text());
    }
    bridge::Dispatcher dispatcher(bridge::command_table(), bridge::CommandContext{state, &work},
                                  pump->poster());

    host = std::make_unique<WebViewHost>(
        window->handle(),
        WebViewHost::Hooks{
            .files = [&theme](std::string_view name) { return theme.page_file(name); },
            .on_message =
                [&](std::string message, std::uint64_t load) {
                    latest_load = load;
                    bridge::Respond respond = pump->poster(load);
                    if (const auto work = announced_work(message); work && resident) {
                        respond = [answer = std::move(respond),
                                   announce = resident->work_poster(*work)](std::string text) {
                            announce(text);
                            answer(std::move(text));
                        };
                    }
                    bridge::route_request(
                        message, dispatcher,
                        {[&window, &theme](bridge::WindowOp op) { apply(*window, theme, op); },
                         [](const std::string&) {
                             return bridge::Outcome::failure(std::string(asset_request_refused_text));
                         }},
                        respond);
                },
            .on_failure = [](std::string reason) { fatal_exit(reason); },
            .find_runtime = load_installed_runtime,
            .work_running = [&dispatcher] { return work_running(dispatcher); },
            .clock = {},
        });
    theme.window = window.get();
    theme.host = host.get();
    theme.apply();
    // Without a tray window the program still runs; its × then always closes it.
    resident = Resident::create(Resident::Parts{
        .area = &system_notify_area(),
        .window_visible = [&window] { return window->visible(); },
        .show_window = [&window] { window->restore(); },
        .hide_window = [&window] { window->hide(); },
        .quit = [&window] { window->destroy(); },
        .post_to_page =
            [&host, &latest_load](std::string notice) {
                if (host) {
                    host->post_json(notice, latest_load);
                }
            },
        .start_scan =
            [&dispatcher](std::function<void(std::string)> done) {
                dispatcher.dispatch(core::Json(0), "scan_all_leftovers", core::Json::object(),
                                    std::move(done));
            },
        .clock = {},
    });
    host->set_bounds(window->content_rect());
    window->show();
    host->start(*data_folder, std::string(main_window_config.page));
    if (resident) {
        resident->start_up(system::get_autostart() == true);
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The window is gone. Pool commands may still be running (an uninstaller can wait for hours);
    // they must not keep the process alive, so it ends here rather than waiting for them.
    ExitProcess(0);
}

} // namespace pimbel::shell
