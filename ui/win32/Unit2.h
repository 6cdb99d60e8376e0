// The About window: usage notes and credits.
#pragma once

#include "Forms.h"

class TForm2 : public TForm {
public:
    enum : int { IdMemo1 = 101, IdBitBtn1 };

    // `owner` is the window it belongs to (and that waits while it is shown).
    explicit TForm2(HWND owner);
    ~TForm2() override;

    HWND Memo1, BitBtn1;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Scaled() override;

private:
    void FitNotes();

    HICON glyph_ = nullptr;     // the close button's glyph, at this window's DPI
    HFONT notesFont_ = nullptr; // the notes' own smaller font, when the form's is too wide
};
