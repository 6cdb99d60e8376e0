/*
 * Sets accessibility properties on a control's window and clears them again, one control at a time
 * per object. In both classes a held service_ means control_ carries the annotation, and giving
 * starts by taking back the earlier one.
 */
#include "AccessibleName.h"

AccessibleName::~AccessibleName() {
    takeBack();
}

void AccessibleName::give(HWND control, const wchar_t* name) {
    takeBack();
    service_ = services_.accessibleNames();
    // If the name is refused, the service is dropped too, so takeBack finds nothing to clear.
    if (service_ && FAILED(service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                    CHILDID_SELF, PROPID_ACC_NAME, name)))
        service_.reset();
    control_ = service_ ? control : nullptr;
}

void AccessibleName::takeBack() noexcept {
    if (!service_)
        return;
    MSAAPROPID name = PROPID_ACC_NAME;
    if (FAILED(service_->ClearHwndProps(control_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                        &name, 1)))
        ::OutputDebugStringW(L"Sorvale: an accessible name could not be cleared\n");
    // Let go even when clearing failed, so a second call, as from WM_DESTROY and then the
    // destructor, does nothing.
    service_.reset();
    control_ = nullptr;
}

LiveRegion::~LiveRegion() {
    takeBack();
}

void LiveRegion::give(HWND control) {
    takeBack();
    service_ = services_.liveRegions();
    VARIANT polite{};
    // The tag says which member is filled in; a plain integer owns nothing, so no VariantClear
    // follows.
    polite.vt = VT_I4;
    polite.lVal = kPolite;
    if (service_ && FAILED(service_->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT),
                                                 CHILDID_SELF, kLiveSetting, polite)))
        service_.reset();
    control_ = service_ ? control : nullptr;
}

void LiveRegion::takeBack() noexcept {
    if (!service_)
        return;
    MSAAPROPID live = kLiveSetting;
    if (FAILED(service_->ClearHwndProps(control_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                        &live, 1)))
        ::OutputDebugStringW(L"Sorvale: a live region could not be cleared\n");
    service_.reset();
    control_ = nullptr;
}
