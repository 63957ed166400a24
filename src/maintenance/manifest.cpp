/*
 * Reads an update manifest in three steps: trim the input and drop its byte-order marks, parse it
 * as JSON while a callback refuses deep nesting and repeated fields, then map the object or array
 * onto Manifest. Every fault, whether from the parser or from these rules, is caught in
 * parse_manifest and returned as error text.
 */
#include "maintenance/manifest.h"

#include <array>
#include <set>
#include <stdexcept>

#include "core/json.h"
#include "core/text.h"

namespace pimbel::maintenance {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// The order matters: it is the order of Manifest's fields, of the targets in from_value and of the
// positions in the array form.
constexpr std::array<const char*, 3> field_names = {"version", "url", "notes"};
// A manifest is flat; deeper input is refused before it costs memory.
constexpr int max_depth = 64;

// Kept apart from the parser's exceptions so parse_manifest can pass its text on unchanged.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Trims again after the marks, since white space can follow them; "  \xEF\xBB\xBF {…}" ends as
// "{…}".
std::string_view strip_input(std::string_view text) {
    text = core::trim(text);
    while (text.starts_with(byte_order_mark)) {
        text.remove_prefix(byte_order_mark.size());
    }
    return core::trim(text);
}

// nlohmann reports the top-level object's start at depth 0 and its keys at depth 1, so only
// top-level keys are counted.
core::Json parse_flat(std::string_view text) {
    std::set<std::string, std::less<>> top_keys;
    const core::Json::parser_callback_t watch = [&](int depth, core::Json::parse_event_t event,
                                                    core::Json& parsed) {
        const bool opens = event == core::Json::parse_event_t::object_start ||
                           event == core::Json::parse_event_t::array_start;
        if (opens && depth >= max_depth) {
            throw Refused("nested deeper than " + std::to_string(max_depth) + " levels");
        }
        if (event == core::Json::parse_event_t::key && depth == 1) {
            const auto& key = parsed.get_ref<const std::string&>();
            // Every top-level key is recorded, but a repeat is refused only for version, url or
            // notes; other repeated keys pass.
            if (!top_keys.insert(key).second) {
                for (const char* name : field_names) {
                    if (key == name) {
                        throw Refused("duplicate field `" + key + "`");
                    }
                }
            }
        }
        // True keeps every parsed value; the callback only refuses, never filters.
        return true;
    };
    // With ignore_comments false, a comment in the manifest is a parse error.
    return core::Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/true,
                             /*ignore_comments=*/false);
}

// nlohmann's texts start with "[json.exception.parse_error.101] "; the rest says what went wrong.
std::string parser_text(const core::Json::exception& e) {
    std::string_view text = e.what();
    if (text.starts_with('[')) {
        const std::size_t end = text.find("] ");
        if (end != std::string_view::npos) {
            text.remove_prefix(end + 2);
        }
    }
    // The text may quote the bytes last read, which can end inside a UTF-8 sequence.
    return core::utf16_to_utf8(core::utf8_to_utf16(text));
}

// A text, or none for a missing or null optional field; throws for any other type.
std::string text_field(const core::Json& value, const char* name) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_null()) {
        return {};
    }
    throw Refused(std::string("invalid type: `") + name + "` must be a string, not " + value.type_name());
}

// An object is read by key and an array by position. For ["1.2", null], version is "1.2" and url
// and notes stay empty.
Manifest from_value(const core::Json& value) {
    Manifest manifest;
    std::array<std::string*, 3> targets = {&manifest.version, &manifest.url, &manifest.notes};
    if (value.is_object()) {
        // This only tests for presence; a version of another type is refused by text_field, and an
        // empty string is accepted.
        if (!value.contains("version") || value["version"].is_null()) {
            throw Refused("missing field `version`");
        }
        for (std::size_t i = 0; i < field_names.size(); ++i) {
            if (const auto found = value.find(field_names[i]); found != value.end()) {
                *targets[i] = text_field(*found, field_names[i]);
            }
        }
        return manifest;
    }
    if (value.is_array()) {
        if (value.empty() || value[0].is_null()) {
            throw Refused("missing field `version`");
        }
        // ["1.2", "u", "n", "x"] has 4 elements and is refused; fewer than 3 leave the later
        // fields empty.
        if (value.size() > field_names.size()) {
            throw Refused("invalid length " + std::to_string(value.size()) + ", expected at most 3 elements");
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            *targets[i] = text_field(value[i], field_names[i]);
        }
        return manifest;
    }
    throw Refused(std::string("invalid type: expected an object or an array, not ") + value.type_name());
}

} // namespace

// A manifest is returned only when from_value finishes; both kinds of refusal come back as error
// text with no manifest.
ManifestReading parse_manifest(std::string_view text) {
    try {
        return {from_value(parse_flat(strip_input(text))), {}};
    } catch (const core::Json::exception& e) {
        return {std::nullopt, parser_text(e)};
    } catch (const Refused& e) {
        return {std::nullopt, e.what()};
    }
}

} // namespace pimbel::maintenance
