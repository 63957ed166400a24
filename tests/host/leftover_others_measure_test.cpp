// A measure over a laid-out machine: publisher families (versions, builds, editions, a runtime and
// its kit, programs named after their maker) and single programs, each with an Uninstall entry, an
// install folder, data folders and a registry key, beside Windows' own folders below Program Files.
// Every program is scanned in turn while all are installed, once with the name rules alone and once
// with the other installed programs judged: own data found, other programs' items offered, folders
// of Windows offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/memory_registry_tree.h"
#include "core/normalize.h"
#include "force/deletion_rules.h"
#include "leftover/folder_rules.h"
#include "leftover/ownership.h"
#include "leftover/registry_leftovers.h"

namespace pimbel::leftover {
namespace {

// Paths of a made-up user profile; listings, items and places are compared as plain text against
// these spellings.
const std::string program_files = "C:\\Program Files";
const std::string program_files_x86 = "C:\\Program Files (x86)";
const std::string program_data = "C:\\ProgramData";
const std::string local = "C:\\Users\\Bob\\AppData\\Local";
const std::string roaming = "C:\\Users\\Bob\\AppData\\Roaming";
// Listings are built for these roots in this order, and a folder belongs to a root only if it
// starts with the root plus a backslash.
const std::vector<std::string> scan_roots = {program_files, program_files_x86, program_data, local, roaming};

// A laid-out machine: programs and the places of each, held as parallel vectors indexed by
// program, with the registry as an in-memory tree.
struct Machine {
    std::vector<ProgramIdentity> programs;
    std::vector<std::string> install;             // per program
    std::vector<std::vector<std::string>> places; // per program: its data folders and key, as items name them
    std::vector<std::string> folders;             // every folder, parents before children
    // Top-level folders of Windows below both Program Files roots; an offered item that is or lies
    // inside one is counted.
    std::vector<std::string> windows_folders;
    testing::MemoryRegistryTree registry;

    // Adds a path once and keeps first-insertion order; listings() needs a top folder to be added
    // before its children.
    void folder(const std::string& path) {
        if (std::find(folders.begin(), folders.end(), path) == folders.end()) {
            folders.push_back(path);
        }
    }
};

// Made-up makers and product names of the usual shapes.
Machine lay_out_machine() {
    // Fifty makers, indexed together with the stems: the first forty pair into families and the
    // last ten into single programs.
    const std::vector<std::string> makers = {
        "Bluefin Software",
        "Cobalt Labs",
        "Juniper Systems",
        "Maple Leaf Studios",
        "Granite Technologies",
        "Silverleaf",
        "Redwood Digital",
        "Harbor Light",
        "Falcon Works",
        "Northwind Traders",
        "Quartz Data",
        "Tidewater",
        "Aurora Media",
        "Pinecrest Group",
        "Lumen Dynamics",
        "Orchid Soft",
        "Basalt",
        "Helix Research",
        "Kestrel",
        "Saffron Code",
        "Emberline",
        "Glacier Point",
        "Ironbark",
        "Marigold Apps",
        "Nimbus Works",
        "Obsidian Tools",
        "Pelican Bay",
        "Rosewood",
        "Sequoia Labs",
        "Thistle",
        "Amberly Systems",
        "Brightwater",
        "Copperfield",
        "Dovetail Software",
        "Elmstead",
        "Foxglove Labs",
        "Greyhound Tech",
        "Hawthorn",
        "Ivory Tower Games",
        "Jasper Works",
        "Kingfisher",
        "Larkspur Media",
        "Meadowlark",
        "Nightjar Security",
        "Oakridge",
        "Puffin Labs",
        "Quillon",
        "Ravenwood",
        "Starling Digital",
        "Tern Software",
    };
    // Fifty stems: forty start families and the remaining ten become single programs, each with
    // the maker of the same index.
    const std::vector<std::string> stems = {
        "Merge Studio",
        "Quick Notes",
        "Pixel Forge",
        "Sound Deck",
        "Cloud Sync",
        "Code Lens",
        "Grip View",
        "Shell Pro",
        "Frame Cut",
        "Vector Draw",
        "Tape Backup",
        "Net Scanner",
        "Photo Album",
        "Mail Sorter",
        "Task Timer",
        "Zip Vault",
        "Disk Mapper",
        "Font Keeper",
        "Clip Manager",
        "Page Reader",
        "Ripline",
        "Hexa",
        "Qview",
        "Tally",
        "Beacon",
        "Driftwood",
        "Keynote Pad",
        "Lattice",
        "Morse",
        "Quill",
        "Swift Backup",
        "Port Watch",
        "Color Picker",
        "Hash Check",
        "Log Viewer",
        "Key Mapper",
        "Screen Ruler",
        "Text Diff",
        "Icon Forge",
        "Audio Trim",
        "Video Splice",
        "Pass Keeper",
        "Map Tiles",
        "Node Graph",
        "Sky Chart",
        "Ink Pad",
        "Bit Torrent Lite",
        "Wave Edit",
        "Frost",
        "Glyph",
    };
    // Each family's members, from its stem and its maker's first word.
    const std::vector<std::vector<std::string>> shapes = {
        {"{s} 4", "{s} 5"},      {"{s} GNU", "{s} MSVC"},    {"{s} Community", "{s} Professional"},
        {"{m} {s}", "{m} Sync"}, {"{s} Runtime", "{s} SDK"}, {"{s} 3.11", "{s} 3.12", "{s} 3.13"},
        {"{s} x64", "{s} x86"},  {"{s}", "{s} Portable"},
    };
    // Replaces every {s} with the stem and every {m} with the maker's first word, or the whole
    // maker when it has no space. Family 3, with shape {m} {s}, stem Sound Deck and maker Maple
    // Leaf Studios, gives Maple Sound Deck and Maple Sync.
    const auto fill = [](std::string shape, const std::string& stem, const std::string& maker) {
        for (const auto& [mark, text] :
             {std::pair<std::string, std::string>{"{s}", stem}, {"{m}", maker.substr(0, maker.find(' '))}}) {
            for (std::size_t at = shape.find(mark); at != std::string::npos; at = shape.find(mark)) {
                shape.replace(at, mark.size(), text);
            }
        }
        return shape;
    };

    std::vector<std::pair<std::string, std::string>> named; // name, maker
    const std::size_t families = 40;
    // Each of the eight shapes serves five of the forty families, giving 5 × 17 = 85 family
    // members that share a maker and a stem with their siblings.
    for (std::size_t f = 0; f < families; ++f) {
        for (const std::string& shape : shapes[f % shapes.size()]) {
            named.emplace_back(fill(shape, stems[f], makers[f]), makers[f]);
        }
    }
    // Single programs: the rest of the stems and makers, a few more of each kind, and programs with
    // "Windows" in their name.
    for (std::size_t i = families; i < stems.size(); ++i) {
        named.emplace_back(stems[i], makers[i]);
    }
    const std::vector<std::string> singles = {
        "Amber Lyre",   "Brisk Mail",  "Cinder Paint", "Dune Player",   "Echo Recorder", "Fennel Editor",
        "Garnet Chat",  "Hollow Term", "Indigo Maps",  "Jade Calendar", "Kiln Builder",  "Linen Docs",
        "Moss Reader",  "Nettle FTP",  "Opal Vault",   "Prism Capture", "Quarry DB",     "Rook Chess",
        "Slate Board",  "Tansy Notes", "Umber Sheets", "Vale Browser",  "Willow Sync",   "Yarrow Tasks",
        "Acorn Budget", "Birch Photo", "Cedar Scan",   "Dahlia Mixer",  "Elder Radio",   "Flint Server",
        "Gorse Wiki",   "Heather IDE", "Iris Player",  "Juno Mail",     "Kelp Backup",   "Lotus Reader",
        "Myrtle CAD",   "Nova Launch", "Olive Books",  "Poppy Draw",    "Quince Stats",  "Reed Terminal",
        "Sorrel VPN",   "Tulip Clock", "Umbra Shell",  "Violet Fonts",  "Wren Archive",  "Zinnia Paint",
    };
    // Forty-eight singles, each with a maker made from its first word, such as Amber Software for
    // Amber Lyre.
    for (std::size_t i = 0; i < singles.size(); ++i) {
        named.emplace_back(singles[i], singles[i].substr(0, singles[i].find(' ')) + " Software");
    }
    // These share the maker Harbor Light with family 7, so their folders sit beside that family's
    // below one maker folder.
    for (const char* name :
         {"Windows Live Mail Converter", "Windows Font Preview Plus", "Windows Backup Helper"}) {
        named.emplace_back(name, "Harbor Light");
    }

    // 146 programs in all: 85 family members, 10 stem singles, 48 singles and 3 with Windows in
    // their name.
    Machine machine;
    for (const std::string& root : scan_roots) {
        machine.folder(root);
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
        const auto& [name, maker] = named[i];
        // Each install folder is root, maker, name: two levels down, so it is listed as a child of
        // the maker's folder.
        const std::string install = program_files + "\\" + maker + "\\" + name;
        const std::string exe = core::normalize_name(name) + ".exe";
        machine.programs.push_back(
            {name, maker, install, "\"" + install + "\\unins000.exe\" /S", install + "\\" + exe});
        machine.install.push_back(install);
        machine.folder(program_files + "\\" + maker);
        machine.folder(install);
        // Data below the maker's folder, or directly in Roaming, in turns.
        const std::string settings = i % 2 ? roaming + "\\" + maker + "\\" + name : roaming + "\\" + name;
        const std::string shared = program_data + "\\" + maker + "\\" + name;
        // For each data folder its parent, itself and a Settings child are added. Settings lies a
        // third level down and is never listed. A parent that is the Roaming root is already
        // present and ignored.
        for (const std::string& data : {settings, shared}) {
            machine.folder(data.substr(0, data.rfind('\\')));
            machine.folder(data);
            machine.folder(data + "\\Settings");
        }
        const std::string key = "Software\\" + maker + "\\" + name;
        machine.registry.add(Hive::current_user, key + "\\Window");
        // Places are spelled as items spell them: the two data folder paths and the program key
        // with the long HKEY_CURRENT_USER prefix. Found items can then be compared as exact text.
        machine.places.push_back({settings, shared, "HKEY_CURRENT_USER\\" + key});
    }
    // Six Windows-named folders per Program Files root, each with four children; the judged
    // listing keeps these out.
    for (const std::string& root : {program_files, program_files_x86}) {
        for (const char* name :
             {"Windows Media Player", "Windows Mail", "Windows Photo Viewer", "Windows Portable Devices",
              "Windows Sidebar", "Microsoft Update Health Tools"}) {
            const std::string folder = root + "\\" + name;
            machine.windows_folders.push_back(folder);
            machine.folder(folder);
            for (const char* child : {"Network Sharing", "Skins", "Gadgets", "en-US"}) {
                machine.folder(folder + "\\" + child);
            }
        }
    }
    return machine;
}

// The listing of each root two levels deep, as the folder scan makes it; Windows' folders below a
// Program Files root are left out when `keep_out_windows` is set.
std::vector<RootListing> listings(const Machine& machine, bool keep_out_windows) {
    std::vector<RootListing> out;
    for (const std::string& root : scan_roots) {
        // Only the two Program Files roots have Windows folders kept out.
        const bool program_files_root = root == program_files || root == program_files_x86;
        RootListing listing;
        for (const std::string& path : machine.folders) {
            if (!path.starts_with(root + "\\")) {
                continue;
            }
            // rest is the path below the root. No backslash makes it a top folder and exactly one
            // makes it a child; deeper paths are skipped.
            const std::string rest = path.substr(root.size() + 1);
            const std::size_t cut = rest.find('\\');
            if (cut == std::string::npos) {
                // A kept-out folder never becomes a top, so its children find no top and are
                // dropped with it.
                if (!(keep_out_windows && program_files_root && force::is_windows_component_folder(rest))) {
                    listing.push_back({{path, core::normalize_name(rest)}, {}});
                }
            } else if (rest.find('\\', cut + 1) == std::string::npos) {
                // Children attach to the top whose path matches; this works because folders lists
                // parents before children.
                for (TopFolder& top : listing) {
                    if (top.folder.path == root + "\\" + rest.substr(0, cut)) {
                        top.children.push_back({path, core::normalize_name(rest.substr(cut + 1))});
                    }
                }
            }
        }
        out.push_back(std::move(listing));
    }
    return out;
}

// Sums over all scans. own_places grows by three per program, one for each place.
struct Tally {
    std::size_t own_places = 0;
    std::size_t own_found = 0;
    std::size_t others_items = 0; // another program's data or install folder, or a folder holding one
    std::size_t scans_offering_others = 0;
    std::size_t windows_items = 0;
};

// Paths of the layout are spelled one way only, so text comparison serves.
bool is_or_holds(const std::string& item, const std::string& place) {
    // True when item equals place or is one of its ancestor folders: C:\A holds C:\A\B but not
    // C:\AB.
    return place.starts_with(item) && (place.size() == item.size() || place[item.size()] == '\\');
}

// Scans every program in turn while all are installed. judged decides both whether Windows folders
// are listed and whether the other programs are passed in as a judge.
Tally measure(const Machine& machine, bool judged) {
    const std::vector<RootListing> roots = listings(machine, judged);
    std::vector<MatchProfile> profiles;
    for (const ProgramIdentity& program : machine.programs) {
        // Profiles are built once and referred to by address below; the vector is not changed
        // afterwards, so the pointers stay valid.
        profiles.push_back(build_match_profile(program));
    }
    Tally tally;
    for (std::size_t p = 0; p < machine.programs.size(); ++p) {
        std::vector<const MatchProfile*> other_profiles;
        for (std::size_t q = 0; q < profiles.size(); ++q) {
            if (q != p) {
                other_profiles.push_back(&profiles[q]);
            }
        }
        // The scanned program's profile against every other program's; with judged false a null
        // judge leaves the name rules to decide alone.
        const OtherPrograms others(profiles[p], other_profiles);
        const OtherPrograms* judge = judged ? &others : nullptr;
        const std::vector<std::string> keys = build_match_keys(machine.programs[p]);

        std::vector<std::string> offered;
        // A fresh seen set per scan, so one program's findings never hide another's.
        SeenPaths seen;
        for (const std::string& path : match_listed_folders(roots, keys, seen, judge)) {
            // Every program is installed: folders holding an install folder stay out as they always have.
            bool installed = false;
            // Any program's install folder, this program's included, excludes an offered folder
            // that is or holds it.
            for (const std::string& folder : machine.install) {
                installed = installed || is_or_holds(path, folder);
            }
            if (!installed) {
                offered.push_back(path);
            }
        }
        // Registry items are offered as they come, with no install-folder filter.
        for (const LeftoverItem& item : scan_registry_leftovers(machine.registry, keys, judge)) {
            offered.push_back(item.path);
        }

        bool offers_others = false;
        // An item counts once as another program's when it is or holds any place of a different
        // program, even if it also holds one of this program's own.
        for (const std::string& item : offered) {
            bool others_item = false;
            for (std::size_t q = 0; q < machine.programs.size(); ++q) {
                for (const std::string& place : machine.places[q]) {
                    others_item = others_item || (q != p && is_or_holds(item, place));
                }
            }
            tally.others_items += others_item;
            offers_others = offers_others || others_item;
            // Here is_or_holds takes the Windows folder first, so the item is the folder itself or
            // lies below it, the reverse of the check above.
            for (const std::string& folder : machine.windows_folders) {
                tally.windows_items += is_or_holds(folder, item);
            }
        }
        tally.scans_offering_others += offers_others;
        // Own data counts as found only when the exact place path was offered; an offered ancestor
        // folder does not count.
        for (const std::string& place : machine.places[p]) {
            ++tally.own_places;
            tally.own_found += std::find(offered.begin(), offered.end(), place) != offered.end();
        }
    }
    return tally;
}

TEST(OthersDataMeasure, NoOtherProgramsDataAndNoWindowsFolderOfferedWithOwnDataKept) {
    const Machine machine = lay_out_machine();
    const Tally before = measure(machine, false);
    const Tally after = measure(machine, true);
    // The printed tallies show both runs side by side; only the expectations below decide the
    // test.
    std::printf("%zu programs scanned one by one\n", machine.programs.size());
    for (const auto& [label, t] : {std::pair{"name rules alone", before}, {"others judged", after}}) {
        std::printf("%s: own data %zu of %zu; other programs' items %zu in %zu scans; Windows folders %zu\n",
                    label, t.own_found, t.own_places, t.others_items, t.scans_offering_others,
                    t.windows_items);
    }
    // The layout shows the fault without the rule ...
    EXPECT_GT(before.others_items, 0u);
    EXPECT_GT(before.windows_items, 0u);
    // ... and with it nothing of another program or of Windows is offered, and no own data is lost.
    EXPECT_EQ(after.others_items, 0u);
    EXPECT_EQ(after.windows_items, 0u);
    // Judging must leave the own-data count unchanged, and every place of every program must be
    // found.
    EXPECT_EQ(after.own_found, before.own_found);
    EXPECT_EQ(after.own_found, after.own_places);
}

} // namespace
} // namespace pimbel::leftover
