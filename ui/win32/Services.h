// What the windows ask of the system: the accessibility service, the open-file dialog's
// showing, Explorer. A window is given them when it is made, the system's own unless told
// otherwise; a program that drives the windows may give its own in their place.
#pragma once

#include "Owners.h"

#include <oleacc.h>

#include <filesystem>

struct IFileDialog;

class Services {
public:
    virtual ~Services() = default;

    // The service that keeps the names screen readers say for controls, by their window
    // handles; null when there is none.
    virtual ComPtr<IAccPropServices> accessibleNames();
    // The service that keeps UI Automation's live regions, by the controls' window handles
    // (the same system service as the names'); null when there is none.
    virtual ComPtr<IAccPropServices> liveRegions();
    // Shows `dialog`, modal to `owner`, and gives its answer.
    virtual HRESULT showDialog(IFileDialog& dialog, HWND owner);
    // Opens the folder of `list` in Explorer with the list selected. Whether it opened.
    virtual bool openFolder(const std::filesystem::path& list);
};

// The system's own.
Services& SystemServices();
