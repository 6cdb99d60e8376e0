// A name for a control that screen readers say in place of its text, kept as an annotation
// on the control's window by the system's accessibility service.
#pragma once

#include "Owners.h"
#include "Services.h"

#include <oleacc.h>

class AccessibleName {
public:
    // The names are kept by `services`' accessibility service.
    explicit AccessibleName(Services& services) : services_(services) {}
    ~AccessibleName();
    AccessibleName(const AccessibleName&) = delete;
    AccessibleName& operator=(const AccessibleName&) = delete;

    // Names `control`. Without the service, screen readers go on saying what they said.
    void give(HWND control, const wchar_t* name);
    // The service keeps the name by the control's window handle, which Windows gives to
    // another window once this one is gone: it is taken back while the control exists.
    void takeBack() noexcept;

private:
    Services& services_;
    ComPtr<IAccPropServices> service_; // while it keeps the name
    HWND control_ = nullptr;
};

// Makes a control a live region to UI Automation, polite: screen readers read it out when it
// raises EVENT_OBJECT_LIVEREGIONCHANGED, without the focus moving. Kept by the same service,
// by the control's window handle.
class LiveRegion {
public:
    // The live regions are kept by `services`' accessibility service.
    explicit LiveRegion(Services& services) : services_(services) {}
    ~LiveRegion();
    LiveRegion(const LiveRegion&) = delete;
    LiveRegion& operator=(const LiveRegion&) = delete;

    // UI Automation's LiveSetting property, and its "polite" value.
    static constexpr GUID kLiveSetting = {
        0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
    static constexpr int kPolite = 1;

    void give(HWND control);
    void takeBack() noexcept;

private:
    Services& services_;
    ComPtr<IAccPropServices> service_;
    HWND control_ = nullptr;
};
