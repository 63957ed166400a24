// The ExtraData section of a Shell Link (.lnk) file: the blocks after the ID list, the LinkInfo and
// the StringData. Finds a block by its signature and reads the two target fields that the
// environment-variables and the Darwin (installer) blocks share. A broken chain of blocks gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "leftover/link_bytes.h"

namespace pimbel::leftover {

inline constexpr std::uint32_t environment_block_signature = 0xA0000001;
inline constexpr std::uint32_t darwin_block_signature = 0xA0000006;

// The target fields of a block laid out as TargetAnsi (260 bytes) then TargetUnicode (520 bytes).
struct BlockTargets {
    // The bytes before the first NUL, in the ANSI code page of the system that wrote the file;
    // empty when the field has no NUL.
    std::string_view ansi;
    // None when the field has no NUL or holds an unpaired surrogate.
    std::optional<std::string> unicode;
};

// The target fields of the first block with this signature; none when there is no such block, it
// does not have the size of a target block, or a block before it runs past the end of the file.
std::optional<BlockTargets> find_target_block(const LinkBytes& file, std::uint32_t signature);

} // namespace pimbel::leftover
