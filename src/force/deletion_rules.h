// The deletion safety policy as a pure rule over canonical paths: which folders and files the
// application may delete. Every outcome is a pass or a refusal with its Chinese text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pimbel::force {

// Refused wherever they occur as a component of the path.
inline constexpr std::array<std::string_view, 9> SYSTEM_DIR_COMPONENTS = {
    "efi",      "boot",       "winsxs",
    "windows",  "perflogs",   "recovery",
    "msocache", "recyclebin", "systemvolumeinformation",
};

// A path below a fixed-drive root passes when it lies 1 to this many levels below it.
inline constexpr std::size_t MAX_DRIVE_DEPTH = 4;

// A default verdict refuses, so a forgotten assignment can never let a deletion through.
class PathVerdict {
public:
    static PathVerdict pass() { return PathVerdict(true, {}); }
    static PathVerdict refuse(std::string text) { return PathVerdict(false, std::move(text)); }

    PathVerdict() = default;
    bool passed() const { return passed_; }
    const std::string& refusal() const { return refusal_; }

private:
    PathVerdict(bool passed, std::string refusal) : passed_(passed), refusal_(std::move(refusal)) {}

    bool passed_ = false;
    std::string refusal_;
};

// The roots the rule is judged against, each already canonical (the final path of the folder), and
// the same folders as the system records them, before links are resolved.
struct PolicyRoots {
    std::vector<std::string> allowed;      // the allowed roots that could be canonicalised, in order
    std::vector<std::string> fixed_drives; // the fixed-drive roots, in letter order
    // The user's profile and known folders (Desktop, Documents, ...): never deleted, nor anything
    // holding them.
    std::vector<std::string> user_folders;
    // The Program Files roots and their Common Files folders: the folders of Windows' own components
    // lie directly below them.
    std::vector<std::string> program_files = {};
    // The allowed roots and user folders as recorded (full paths, links not resolved): a path given
    // through a moved profile or Program Files is judged against the names it was given with.
    std::vector<std::string> allowed_as_recorded = {};
    std::vector<std::string> user_folders_as_recorded = {};
};

// A folder directly below a Program Files root or Common Files that belongs to Windows itself: its
// name begins with "Windows " or "Microsoft " (ASCII letters in any case), or it is WindowsPowerShell.
bool is_windows_component_folder(std::string_view name);

// True when the root's components are a proper prefix of the path's; components compare exactly,
// so both must be canonical. A root never contains itself.
bool is_inside_canonical_root(std::string_view canonical_path, std::string_view canonical_root);

// The rule on a path as it was given, before it is resolved: only a fully-qualified path may be
// judged, since any other form names whatever the current folder happens to be.
PathVerdict check_given_path(std::string_view path);

// The policy over one canonical path; the first rule that refuses decides. After the rules on names
// and components, a path that is or holds a user folder or an allowed root is refused, then a path
// that is or lies inside a folder of Windows' components below a Program Files folder.
PathVerdict check_canonical_path(std::string_view canonical_path, const PolicyRoots& roots);

// The same rules over the path as it was given (a full path, links not resolved), so that a
// protected folder reached through a link keeps its protection. Its names keep whatever letter case
// they were written in, so they are compared with the roots (in both forms) without regard to case.
PathVerdict check_given_form(std::string_view given_path, const PolicyRoots& roots);

// Both forms of one path: the canonical form first, then the form it was given in; the first
// refusal decides.
PathVerdict check_path_forms(std::string_view given_path, std::string_view canonical_path,
                             const PolicyRoots& roots);

// A canonical allowed root is ignored when it is a drive or share root (no name below its prefix):
// everything on the drive would count as inside it.
bool is_usable_allowed_root(std::string_view canonical_root);

} // namespace pimbel::force
