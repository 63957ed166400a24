// The target path of a Shell Link (.lnk) file, read from the file's bytes alone. Every offset and
// length in the file is checked against the buffer; a malformed file gives none, never a read
// outside the bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/env_refs.h"

namespace pimbel::leftover {

// The local target path from the LinkInfo structure, or failing that the path rebuilt from the
// target ID list (a drive volume followed by folder and file items), with %NAME% references
// expanded through env. None for anything else: network targets, non-ASCII ANSI paths without a
// Unicode form, unknown ID-list items, truncated or oversized structures.
std::optional<std::string> read_shortcut_target(std::string_view bytes, const core::EnvLookup& env);

// Text in the system's ANSI code page as UTF-8; none when the bytes are not valid in that page.
using AnsiDecoder = std::function<std::optional<std::string>(std::string_view bytes)>;

// What Windows Installer says about the product behind an advertised shortcut.
enum class AdvertisedState {
    installed, // the product is there; path is its component's file, or empty when it has none on disk
    removed,   // Windows Installer knows the product no longer
    unknown,   // the shortcut or the installer could not be read
};

struct AdvertisedTarget {
    AdvertisedState state = AdvertisedState::unknown;
    std::string path;
};

// Resolves the Darwin descriptor of an advertised shortcut (product, feature and component).
using AdvertisedResolver = std::function<AdvertisedTarget(std::string_view descriptor)>;

// What the reader asks of the system beyond the bytes. An empty decoder or resolver leaves the
// sources that need it unread.
struct ShortcutSources {
    core::EnvLookup env;
    AnsiDecoder ansi;
    AdvertisedResolver advertised;
};

struct ShortcutTarget {
    std::optional<std::string> path;
    // Started through Windows Installer, which repairs a missing file of a product that is still
    // installed: such a shortcut is dead only when its product is gone.
    bool advertised = false;
    // An advertised shortcut whose product Windows Installer no longer knows: it has no target and
    // leads nowhere.
    bool product_removed = false;
};

// read_shortcut_target first; when that gives none, the sources Windows itself writes for targets
// it cannot keep as ASCII or in LinkInfo, in this order: an advertised shortcut's product through
// the resolver (its answer stands, whatever else the file holds); the environment-variables block
// (Unicode form first); the LinkInfo path in the ANSI code page; the ID list with each file entry
// named by the Unicode long name of its extension block.
ShortcutTarget read_shortcut(std::string_view bytes, const ShortcutSources& sources);

} // namespace pimbel::leftover
