// The accessibility service's GUIDs are defined here, before any other header declares them.
#include <initguid.h>
#include <oleacc.h>
#include <windows.h>

#include "AccessibleName.h"

AccessibleName::~AccessibleName() {
    takeBack();
}

// Holds one name at a time: an earlier one is cleared first, and service_ stays set only if the
// new name was accepted.
void AccessibleName::give(HWND control, const wchar_t* name) {
    takeBack();
    if (service) {
        *service_.put() = service();
    } else if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IAccPropServices, service_.put()))) {
        service_.reset();
    }
    if (service_ && FAILED(service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                    CHILDID_SELF, PROPID_ACC_NAME, name)))
        service_.reset();
    control_ = service_ ? control : nullptr;
}

// Repeated calls do nothing: AboutWindow calls this on WM_DESTROY and again from its destructor.
void AccessibleName::takeBack() noexcept {
    if (!service_)
        return;
    MSAAPROPID name = PROPID_ACC_NAME;
    if (FAILED(service_->ClearHwndProps(control_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                        &name, 1)))
        ::OutputDebugStringW(L"Sorvale: an accessible name could not be cleared\n");
    // Let go even when clearing failed, so that no later call uses the old handle.
    service_.reset();
    control_ = nullptr;
}
