#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>

#include <vector>

class QFont;

// The numbers of the standard buttons OK and Cancel (Exit in the main dialog).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// The pixels of one dialog unit: horizontally a quarter of the template
// font's average character width, vertically an eighth of its character
// height.
struct DialogUnit {
    qreal width = 0;
    qreal height = 0;
};

// The dialog unit of a font.
DialogUnit DialogUnitOf(const QFont& font);

// Converts a rectangle in dialog units to pixels: its corner and its size,
// each rounded to the nearest pixel.
QRect MapDialogRect(DialogUnit unit, const QRect& dialogUnits);

// A dialog built from a numbered template: knows its template number (the
// help topic of F1 is derived from it), finds its controls by number, sends
// F1 (without Shift, Ctrl or Alt) to the application's help command, and
// opens the context menu on Shift+F10 as on the Menu key.
//
// The template font is the desktop's general font (QApplication::font()),
// and the controls are placed in its dialog units, so that the whole template
// scales with the desktop's font.
class CDialog : public QDialog
{
    Q_OBJECT
public:
    CDialog(int templateId, QWidget* parent);

    int GetTemplateId() const { return m_templateId; }
    // The control with the given number, or nullptr.
    QWidget* GetDlgItem(int id) const;

    // This dialog's unit, and a rectangle in it converted to pixels.
    DialogUnit GetDialogUnit() const { return m_unit; }
    QRect MapDialogRect(const QRect& dialogUnits) const;

protected:
    // Makes the dialog as its template (res/Quorvel.rc) describes it: the
    // caption, the client area and the controls in template order, which
    // becomes their tab order. Each control is the widget its window class
    // and style ask for, with its text and number, at its place:
    //   Button: a push button (the default one for a default push button;
    //           each takes the default role while it has the focus) or a
    //           group box, which lets clicks through to the controls it
    //           frames, as a group box of the system does;
    //   Edit:   a line field, masked for a password field;
    //   Static: a plain-text label, or the program icon, which sizes itself
    //           to the large icon size.
    // A control without the visible style (WS_VISIBLE) is made hidden.
    // Stops the program on a template it cannot make, which its tests find.
    void CreateFromTemplate();

    // Gives a control its number.
    static void SetDlgCtrlID(QWidget* control, int id);
    // Places a control at a rectangle in dialog units.
    void PlaceControl(QWidget* control, int x, int y, int width, int height);
    // Places a control that sizes itself (an icon) by its top-left corner.
    void PlaceControlAt(QWidget* control, int x, int y);
    // Fixes the client area's size, in dialog units.
    void SetClientSize(int width, int height);

    // Called once all controls are placed: where the font's unit leaves a
    // static text (QLabel) too small for its text, as a font whose letters
    // are narrow for its text can, the unit grows until every text fits whole,
    // and the controls and the client area are placed again. The template
    // keeps its proportions.
    void FitUnitToTexts();

    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Placed {
        QWidget* control;
        QRect dialogUnits; // an empty size: the control keeps its own
    };
    void Place(const Placed& placed);

    int m_templateId;
    DialogUnit m_unit;
    std::vector<Placed> m_placed;
    QSize m_client;
};
