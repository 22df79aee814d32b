// Selection of the tablet backend.
#include "platform/tablet.h"

namespace vel::platform {
namespace {
constinit TabletBackend* g_chosen = nullptr;
}

TabletBackend& tablet_backend() {
    return g_chosen ? *g_chosen : system_tablet_backend();
}

void use_tablet_backend(TabletBackend* backend) {
    g_chosen = backend;
}

}  // namespace vel::platform
