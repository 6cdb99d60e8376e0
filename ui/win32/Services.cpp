// The accessibility service's GUIDs are defined here, before any other header declares them.
#include <initguid.h>
#include <oleacc.h>
#include <windows.h>

#include "Services.h"

#include "Dialogs.h"

#include <shlobj.h>
#include <shobjidl.h>

namespace {

ComPtr<IAccPropServices> AccessibilityService() {
    ComPtr<IAccPropServices> service;
    if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IAccPropServices, service.put())))
        service.reset();
    return service;
}

} // namespace

ComPtr<IAccPropServices> Services::accessibleNames() {
    return AccessibilityService();
}

ComPtr<IAccPropServices> Services::liveRegions() {
    return AccessibilityService();
}

HRESULT Services::showDialog(IFileDialog& dialog, HWND owner) {
    return dialog.Show(owner);
}

bool Services::openFolder(const std::filesystem::path& list) {
    const ComPtr<IShellItem> item = ShellItemFor(list);
    UniqueCoTaskMem<PIDLIST_ABSOLUTE> names;
    return item && SUCCEEDED(::SHGetIDListFromObject(item.get(), names.put())) &&
           SUCCEEDED(::SHOpenFolderAndSelectItems(names.get(), 0, nullptr, 0));
}

Services& SystemServices() {
    static Services system;
    return system;
}
