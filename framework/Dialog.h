#pragma once

#include <QDialog>
#include <QRect>

class QFont;

// The numbers of the standard buttons OK and Cancel (Exit in the main dialog).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Converts a rectangle in dialog units of a font to pixels: a horizontal unit
// is a quarter of the font's average character width, a vertical unit an
// eighth of its character height.
QRect MapDialogRect(const QFont& font, const QRect& dialogUnits);

// A dialog built from a numbered template: knows its template number (the
// help topic of F1 is derived from it), finds its controls by number, and
// sends F1 (without Shift, Ctrl or Alt) to the application's help command.
class CDialog : public QDialog
{
    Q_OBJECT
public:
    CDialog(int templateId, QWidget* parent);

    int GetTemplateId() const { return m_templateId; }
    // The control with the given number, or nullptr.
    QWidget* GetDlgItem(int id) const;

protected:
    // Gives a control its number.
    static void SetDlgCtrlID(QWidget* control, int id);
    // Places a control at a rectangle in dialog units of the dialog's font.
    void PlaceControl(QWidget* control, int x, int y, int width, int height);
    // Fixes the client area's size, in dialog units.
    void SetClientSize(int width, int height);

    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_templateId;
};
