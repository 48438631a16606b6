#pragma once
#include "platform/foundation/DeviceFolders.h"
#include "support/TestSupport.h"

namespace testsupport {

// A temporary device folder, made the device's home as soon as it exists, so that members
// built after it (the order store makes its folder tree) already see it.
struct DeviceHome {
    DeviceHome() { foundation::setDeviceHome(folder.path()); }
    TemporaryFolder folder;
};

}
