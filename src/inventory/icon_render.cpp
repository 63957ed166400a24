/*
 * Loads a program's icon from a file and draws it into a 32-bit DIB. The pixels are reordered to
 * RGBA and, when needed, given alpha from the mask, then answered as a base64 PNG data URL.
 * live_icon_candidates gathers the install folder's files and hands them to icon_candidates.
 * render_first then tries each candidate in order until one renders. Every stage answers nothing
 * on failure, and GDI handles are held in scoped wrappers.
 */
#include "inventory/icon_render.h"

#include <windows.h>

#include <shellapi.h>

#include <utility>
#include <vector>

#include "core/base64.h"
#include "core/png.h"
#include "core/text.h"
#include "inventory/icon_alpha.h"
#include "platform/dir_walk.h"
#include "platform/environment.h"
#include "platform/file_status.h"
#include "platform/gdi.h"
#include "platform/wide.h"

namespace pimbel::inventory {

namespace {

using platform::unique_hicon;

unique_hicon load_icon(const std::wstring& path, std::int32_t index, int size, bool ico) {
    unique_hicon icon;
    // .ico files are loaded through LoadImageW at the requested size, then at the default size. If
    // both fail, the code falls through to the extraction calls like any other file.
    if (ico) {
        icon.reset(
            static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
        if (!icon) {
            icon.reset(static_cast<HICON>(
                LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE)));
        }
        if (icon) {
            return icon;
        }
    }
    UINT id = 0;
    // Both 0 and 0xFFFFFFFF are treated as nothing extracted, and so is an empty handle.
    const UINT count = PrivateExtractIconsW(path.c_str(), index, size, size, icon.put(), &id, 1, 0);
    if (count != 0 && count != 0xFFFFFFFF && icon) {
        return icon;
    }
    unique_hicon small;
    // This last fallback fills a large and a small icon. Only the large one is answered, and it
    // may be empty.
    ExtractIconExW(path.c_str(), index, icon.put(), small.put(), 1);
    return icon;
}

// Draws the icon with `flags` onto a size x size top-down 32-bit picture filled with `fill` first;
// answers its bytes in the DIB's blue-green-red-alpha order.
std::optional<std::vector<std::uint8_t>> draw_bgra(HDC screen, HICON icon, int size, UINT flags,
                                                   std::uint8_t fill) {
    const platform::unique_memory_dc memory(CreateCompatibleDC(screen));
    if (!memory) {
        return std::nullopt;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const platform::unique_gdi_object dib(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || bits == nullptr) {
        return std::nullopt;
    }
    // The buffer holds four bytes per pixel: a 32x32 icon needs 4096 bytes.
    const std::size_t length = static_cast<std::size_t>(size) * size * 4;
    // Prefilling decides what undrawn pixels hold: 0 for the colour pass and 0xFF (white) for the
    // mask pass.
    std::fill_n(static_cast<std::uint8_t*>(bits), length, fill);
    // The DIB must be selected into the memory DC before DrawIconEx can draw into it.
    const platform::scoped_select select(memory.get(), dib.get());
    if (!select.ok() || !DrawIconEx(memory.get(), 0, 0, icon, size, size, 0, nullptr, flags)) {
        return std::nullopt;
    }
    // GdiFlush makes sure GDI has finished drawing into the DIB bits before they are copied out.
    GdiFlush();
    const auto* begin = static_cast<const std::uint8_t*>(bits);
    return std::vector<std::uint8_t>(begin, begin + length);
}

std::optional<std::vector<std::uint8_t>> draw_rgba(HICON icon, int size) {
    const platform::unique_screen_dc screen(GetDC(nullptr));
    if (!screen) {
        return std::nullopt;
    }
    auto rgba = draw_bgra(screen.get(), icon, size, DI_NORMAL, 0);
    if (!rgba) {
        return std::nullopt;
    }
    // Swapping bytes 0 and 2 of each pixel turns the DIB's BGRA order into RGBA.
    for (std::size_t i = 0; i < rgba->size(); i += 4) {
        std::swap((*rgba)[i], (*rgba)[i + 2]);
    }
    // The mask is consulted only when every alpha byte is 0; an icon with any alpha keeps its own.
    if (lacks_alpha(*rgba)) {
        // The mask is drawn with SRCAND, so over white it shows as it is: black where the picture is.
        if (const auto mask = draw_bgra(screen.get(), icon, size, DI_MASK, 0xFF)) {
            // The mask stays in BGRA order. That does not matter, because alpha_from_mask reads
            // only the first channel, and that channel is the same in black and in white.
            alpha_from_mask(*rgba, *mask);
        }
    }
    return rgba;
}

} // namespace

std::optional<std::string> render_icon(const std::string& path, std::int32_t index, int size) {
    // A path that does not exist answers nothing before any loading is attempted.
    if (!platform::path_exists(path)) {
        return std::nullopt;
    }
    const std::wstring wide = platform::to_wide(path);
    // The .ico route is chosen from the ASCII-lowered extension, so "APP.ICO" takes it too.
    const unique_hicon icon = load_icon(wide, index, size, core::ascii_lower(file_extension(path)) == "ico");
    if (!icon) {
        return std::nullopt;
    }
    const auto rgba = draw_rgba(icon.get(), size);
    if (!rgba) {
        return std::nullopt;
    }
    // An empty result means encoding failed.
    const std::vector<std::uint8_t> png = core::encode_png_rgba(size, size, *rgba);
    if (png.empty()) {
        return std::nullopt;
    }
    return "data:image/png;base64," +
           core::base64_encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

std::vector<IconCandidate> live_icon_candidates(const InstalledProgram& record) {
    std::vector<FolderFile> files;
    if (!record.installLocation.empty()) {
        platform::walk_directory(
            platform::to_wide(record.installLocation), 1, [&](const platform::WalkEntry& entry) {
                DWORD attributes = entry.attributes;
                std::uint64_t size = entry.size;
                // A link is opened with no access rights and with backup semantics, so links to
                // directories open as well. A link that cannot be opened is skipped.
                if (entry.is_link()) {
                    // A link counts as what it points to.
                    const platform::unique_file file(
                        CreateFileW(platform::extended_path(entry.path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
                    BY_HANDLE_FILE_INFORMATION info;
                    if (!file || !GetFileInformationByHandle(file.get(), &info)) {
                        return true;
                    }
                    attributes = info.dwFileAttributes;
                    // The high and low halves are combined into one 64-bit size.
                    size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
                }
                // Directories, including links that resolve to directories, are left out.
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    // A link keeps its own path, while its size and attributes come from the
                    // target.
                    files.push_back({platform::from_wide(entry.path), size});
                }
                return true;
            });
    }
    // The system root is needed so that icon_candidates can drop executables below it.
    const std::string root = platform::get_environment_variable("SystemRoot").value_or("C:\\Windows");
    return icon_candidates(record, files, root);
}

std::optional<std::string> render_first(const std::vector<IconCandidate>& candidates, int size) {
    // Order matters: the first candidate that renders wins, so DisplayIcon comes before folder
    // executables, and these come before uninstall commands.
    for (const IconCandidate& c : candidates) {
        if (auto url = render_icon(c.path, c.index, size)) {
            return url;
        }
    }
    return std::nullopt;
}

} // namespace pimbel::inventory
