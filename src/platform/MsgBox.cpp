// The program's message boxes (see Runtime.h): shown over the table, or
// waiting for the player while the player is elsewhere, and answered before
// the program goes on.
#include "platform/Runtime.h"

#include "platform/ManagedWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>

namespace mj {

namespace {

MsgBoxAnswerer& answerer()
{
    static MsgBoxAnswerer a;
    return a;
}

} // namespace

void SetMsgBoxAnswerer(MsgBoxAnswerer a)
{
    answerer() = std::move(a);
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    if (answerer())
        return answerer()(prompt, style, title);
    QMessageBox box;
    box.setText(prompt);
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (style & 0x0F) {
    case vbOKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case vbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // Modal for the whole program, shown over the table, or waiting for the
    // player while the player is elsewhere; the program handles its events
    // until the box is answered.
    box.setWindowModality(Qt::ApplicationModal);
    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    ManagedWindow::ShowOwnWindow(&box);
    answered.exec(QEventLoop::DialogExec);
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    switch (style & 0x0F) {
    case vbOKCancel: return pressed == QMessageBox::Ok ? vbOK : vbCancel;
    case vbYesNo: return pressed == QMessageBox::Yes ? vbYes : vbNo;
    default: return vbOK;
    }
}

} // namespace mj
