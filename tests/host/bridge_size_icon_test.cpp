// The cache rules of compute_size and get_program_icon, with the file-system work faked.
#include <gtest/gtest.h>

#include "bridge/size_icon_commands.h"

namespace pimbel::bridge {
namespace {

// Builds a program whose name equals its id and which lives at the given location; every other
// field keeps its default.
inventory::InstalledProgram program_at(const std::string& id, const std::string& location) {
    inventory::InstalledProgram p;
    p.id = id;
    p.name = id;
    p.installLocation = location;
    return p;
}

// `measure` is called only for a known program with a non-empty location. An empty location (B)
// and an unknown id (Z) both answer 0 without calling it.
TEST(ComputeSize, UnknownIdAndEmptyLocationAnswerZero) {
    AppState state;
    state.refill_programs({program_at("hkcu:A", "C:\\A"), program_at("hkcu:B", "")});
    std::vector<std::string> measured;
    const MeasureFolder measure = [&](std::string_view folder) {
        measured.emplace_back(folder);
        return std::uint64_t{4096};
    };
    EXPECT_EQ(compute_size(state, "hkcu:A", measure), 4096u);
    EXPECT_EQ(compute_size(state, "hkcu:B", measure), 0u);
    EXPECT_EQ(compute_size(state, "hkcu:Z", measure), 0u);
    EXPECT_EQ(measured, std::vector<std::string>{"C:\\A"});
}

TEST(ProgramIcon, ClampsSharesAndRemembersOutcomes) {
    // No size gives 64, a size below 16 is raised to 16, a size above 256 is lowered to 256, and
    // 48 stays as it is.
    EXPECT_EQ(clamp_icon_size(std::nullopt), 64u);
    EXPECT_EQ(clamp_icon_size(8), 16u);
    EXPECT_EQ(clamp_icon_size(1000), 256u);
    EXPECT_EQ(clamp_icon_size(48), 48u);

    AppState state;
    state.refill_programs({program_at("hkcu:A", "C:\\A"), program_at("hkcu:None", "C:\\N")});
    int listed = 0;
    std::vector<int> rendered_sizes;
    // `listed` counts how often candidates are listed, which happens only when a render is needed.
    const ListIconCandidates candidates = [&](const inventory::InstalledProgram& p) {
        ++listed;
        return std::vector<inventory::IconCandidate>{{p.installLocation + "\\app.exe", 0}};
    };
    const RenderCandidates render = [&](const std::vector<inventory::IconCandidate>& list,
                                        int size) -> std::optional<std::string> {
        rendered_sizes.push_back(size);
        // Paths under C:\N model a program with no usable icon.
        if (list[0].path.starts_with("C:\\N")) {
            return std::nullopt;
        }
        return "data:image/png;base64,A" + std::to_string(size);
    };
    // Trace: 8 clamps to 16 and renders, and 16 then hits the same cache key. The absent size
    // becomes 64 and renders. None at 32 renders to none, and the second call is served from the
    // cached none. This gives renders {16,64,32} and three listings.
    EXPECT_EQ(get_program_icon(state, "hkcu:A", 8, candidates, render), "data:image/png;base64,A16");
    EXPECT_EQ(get_program_icon(state, "hkcu:A", 16, candidates, render), "data:image/png;base64,A16");
    EXPECT_EQ(get_program_icon(state, "hkcu:A", std::nullopt, candidates, render),
              "data:image/png;base64,A64");
    EXPECT_EQ(get_program_icon(state, "hkcu:None", 32, candidates, render), std::nullopt);
    EXPECT_EQ(get_program_icon(state, "hkcu:None", 32, candidates, render), std::nullopt);
    EXPECT_EQ(rendered_sizes, (std::vector<int>{16, 64, 32}));
    EXPECT_EQ(listed, 3);

    // An unknown id answers none and leaves no mark: it renders once the program is listed.
    EXPECT_EQ(get_program_icon(state, "hkcu:Late", 64, candidates, render), std::nullopt);
    EXPECT_FALSE(state.find_icon({"hkcu:Late", 64}));
    // After the refill the same key renders, because the earlier unknown-id call stored nothing.
    state.refill_programs({program_at("hkcu:Late", "C:\\L")});
    EXPECT_EQ(get_program_icon(state, "hkcu:Late", 64, candidates, render), "data:image/png;base64,A64");
}

} // namespace
} // namespace pimbel::bridge
