/*
 * Normalizes each ordinary name of the path, so "Pimbel Quarantine" or "PIMBEL-QUARANTINE" matches
 * too; prefix, root, dot and parent components are never compared.
 */
#include "core/quarantine_name.h"

#include "core/normalize.h"
#include "core/windows_path.h"

namespace pimbel::core {

bool passes_through_quarantine(std::string_view path) {
    for (const PathComponent& component : path_components(path)) {
        if (component.kind == PathComponentKind::normal &&
            normalize_name(component.text) == quarantine_name_key) {
            return true;
        }
    }
    return false;
}

} // namespace pimbel::core
