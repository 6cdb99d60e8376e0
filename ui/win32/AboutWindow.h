// The About window: usage notes and credits.
#pragma once

#include "AccessibleName.h"
#include "Forms.h"
#include "Owners.h"

class AboutWindow : public Window {
public:
    enum : int { IdNotes = 101, IdCloseButton, IdVersionLine };

    // `owner` is the window it belongs to (and that waits while it is shown); what it asks
    // of the system goes to `services`.
    explicit AboutWindow(HWND owner, Services& services = SystemServices());
    ~AboutWindow() override;

    // What screen readers call the notes, which have no label of their own.
    static constexpr const wchar_t* kNotesName = sorvale::TrMark(L"Usage and credits");

    HWND notes = nullptr, versionLine = nullptr, closeButton = nullptr;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The notes whole, each line on one line; the version's line under them; Close.
    SIZE placeControls(int width) override;
    void scaled() override;
    // Close: the notes, read-only, would show a caret over their first letter.
    HWND firstFocus() const override { return item(IdCloseButton); }

private:
    AccessibleName notesName_;
    UniqueIcon glyph_; // the close button's glyph, at this window's DPI
};
