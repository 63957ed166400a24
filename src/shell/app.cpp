#include "shell/app.h"

#include "shell/fatal.h"

namespace pimbel::shell {

int run_app() {
    // The web view host is not part of this build yet, so the window cannot be created.
    fatal_exit("未能创建主窗口（此版本不含网页视图宿主）");
}

} // namespace pimbel::shell
