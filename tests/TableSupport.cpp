/*
 * Helpers that build the program's table window for tests and drive its widgets directly: laying
 * out the table at a scale or for a screen size, listing controls placed past its edges, grabbing
 * its picture with other forms drawn over it, loading the test plugin, and sending mouse events
 * straight to widgets. Mouse events go through QCoreApplication::sendEvent, so they reach the
 * widget at once, with no window system in between. FreePort and PageServer give tests local
 * network ports and a small HTTP server that answers from a table of pages and records every path
 * asked for.
 */
#include "TableSupport.h"

#include "client/Data.h"
#include "client/Image_Resource.h"
#include "client/MainForm.h"
#include "client/frmReconnect.h"
#include "platform/Clock.h"
#include "platform/PropPlugin.h"
#include "platform/Screen.h"
#include "social/Mod_Prop.h"
#include "table/NewGame.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLibrary>
#include <QMouseEvent>
#include <QPainter>
#include <QTcpSocket>
#include <QWidget>

#include <gtest/gtest.h>

namespace mjtest {

mj::MainForm& LaidOutTable(float scale)
{
    // The scale is set before the picture ids and the form are made, and both layout steps run
    // after the form exists.
    mj::ScaleX = mj::ScaleY = scale;
    mj::Image_Resource::InitPictureIds();
    mj::MainForm& w = mj::formWithoutLoadEvent<mj::MainForm>();
    mj::NewGame::InitTableLayout();
    mj::NewGame::InitTableLayoutAndCamera();
    return w;
}

QStringList ControlsOutsideTheWindow(mj::MainForm& table)
{
    QStringList outside;
    const mj::Container& box = table.Pic1;
    // Only a visible control whose left or top edge starts at or past the container's scaled size
    // counts; one that only overhangs the edge does not.
    for (const mj::Control* c : box.Controls())
        if (c->Visible() && (c->Left() >= box.ScaleWidth() || c->Top() >= box.ScaleHeight()))
            outside << c->Name();
    return outside;
}

QImage GrabWithWindowsOver(mj::MainForm& table, std::initializer_list<mj::Form*> over)
{
    QImage shot = table.Grab();
    QPainter painter(&shot);
    for (mj::Form* f : over) {
        // A form whose Left is 1500 more than the table's is drawn 100 pixels in. Forms are drawn
        // in the list's order, each later one over the earlier ones.
        const QPoint at(qRound((f->Left() - table.Left()) / 15), qRound((f->Top() - table.Top()) / 15));
        // An alpha of 255 draws the form opaque; 128 draws it about half seen.
        painter.setOpacity(f->WindowAlpha() / 255.0);
        painter.drawImage(at, f->Grab());
    }
    return shot;
}

void FitTableToScreen(mj::MainForm& f, int width, int height)
{
    mj::Screen::SetSize(width, height);
    f.FitToScreen();
}

mj::MainForm& OpenTableWindow(const QString& hallTitle, QSize screen)
{
    mj::Clock::UseDrivenClock(10 * 3600.0);
    mj::HallTitle = hallTitle;
    // An empty size keeps scale 1; otherwise the window is fitted to the screen before the layout
    // is made, so the layout follows the fitted size.
    if (screen.isEmpty())
        return LaidOutTable(1.0f);
    mj::Image_Resource::InitPictureIds();
    mj::MainForm& w = mj::formWithoutLoadEvent<mj::MainForm>();
    FitTableToScreen(w, screen.width(), screen.height());
    mj::NewGame::InitTableLayout();
    mj::NewGame::InitTableLayoutAndCamera();
    return w;
}

void LeaveTimersToTest(mj::MainForm& w)
{
    w.TimerBong.OnTimer = nullptr;
    w.TimerKeepAlive.OnTimer = nullptr;
}

mj::frmReconnect& LoadReconnectForm()
{
    mj::frmReconnect& f = mj::form<mj::frmReconnect>();
    f.TimerReconnect.OnTimer = nullptr;
    f.TimerCount.OnTimer = nullptr;
    return f;
}

TestPlugin LoadTestPlugin()
{
    QLibrary lib(QStringLiteral(MJ_BUILD_DIR "/plugin/tools/libTesmora.so"));
    // Any failure to load the library or to find one of its four functions gives an empty
    // TestPlugin, and nothing of the program's state is touched.
    if (!lib.load())
        return {};
    auto load = reinterpret_cast<MjTestPluginLoad>(lib.resolve(MjTestPluginLoadName));
    auto reset = reinterpret_cast<MjTestPluginReset>(lib.resolve(MjTestPluginResetName));
    auto log = reinterpret_cast<MjTestPluginLog>(lib.resolve(MjTestPluginLogName));
    auto create = reinterpret_cast<mj::TesmoraFactory>(lib.resolve(mj::TesmoraEntryPoint));
    if (!load || !reset || !log || !create)
        return {};
    // The plugin's state is reset before its object is created and given to PropObj.
    reset();
    mj::Mod_Prop::PropObj.reset(create(mj::TesmoraInterfaceVersion));
    mj::Mod_Prop::Prop_GameDllState = 1;
    TestPlugin plugin;
    plugin.load_ = load;
    plugin.log_ = log;
    return plugin;
}

void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button)
{
    ASSERT_NE(widget, nullptr);
    // A press or double click reports the button as held; a release or move reports no buttons.
    const bool held = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    QMouseEvent e(type, at, widget->mapToGlobal(at), button, held ? Qt::MouseButtons(button) : Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &e);
}

namespace {

QPointF middle(const QWidget* widget)
{
    // A null widget gives (0, 0); SendMouse then fails the test on it.
    return widget ? QPointF(widget->width() / 2.0, widget->height() / 2.0) : QPointF();
}

} // namespace

void Hover(QWidget* widget)
{
    SendMouse(widget, QEvent::MouseMove, middle(widget), Qt::NoButton);
}

void Press(QWidget* widget)
{
    SendMouse(widget, QEvent::MouseButtonPress, middle(widget));
}

void Release(QWidget* widget)
{
    SendMouse(widget, QEvent::MouseButtonRelease, middle(widget));
}

void Click(QWidget* widget)
{
    Click(widget, middle(widget));
}

void Click(QWidget* widget, QPointF at, Qt::MouseButton button)
{
    SendMouse(widget, QEvent::MouseButtonPress, at, button);
    SendMouse(widget, QEvent::MouseButtonRelease, at, button);
}

QWidget* WidgetShownAt(QWidget* surface, QPointF at)
{
    if (surface == nullptr)
        return nullptr;
    QWidget* window = surface->window();
    // The point is taken into the top-level window; outside it, nothing is hit.
    const QPoint inWindow = surface->mapTo(window, at).toPoint();
    if (!window->rect().contains(inWindow))
        return nullptr;
    QWidget* hit = window->childAt(inWindow);
    // childAt gives the child under the point; where no child is, the window itself is hit.
    return hit ? hit : window;
}

QWidget* ClickWhereShown(QWidget* surface, QPointF at, Qt::MouseButton button)
{
    QWidget* hit = WidgetShownAt(surface, at);
    if (hit != nullptr)
        Click(hit, hit->mapFrom(surface->window(), surface->mapTo(surface->window(), at)), button);
    return hit;
}

QWidget* DoubleClickWhereShown(QWidget* surface, QPointF at)
{
    QWidget* hit = WidgetShownAt(surface, at);
    if (hit != nullptr) {
        const QPointF there = hit->mapFrom(surface->window(), surface->mapTo(surface->window(), at));
        // Press, release, double click and release: the events a double click brings.
        Click(hit, there);
        SendMouse(hit, QEvent::MouseButtonDblClick, there);
        SendMouse(hit, QEvent::MouseButtonRelease, there);
    }
    return hit;
}

int FreePort()
{
    QTcpServer s;
    // Port 0 lets the system choose a free port; it is read back and the server is closed when s
    // goes out of scope. A failed listen gives 0.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

PageServer::PageServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
    });
}

QString PageServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void PageServer::answer(QTcpSocket* socket)
{
    QByteArray& request = buffers_[socket];
    request += socket->readAll();
    // A request is answered only once its headers have ended with a blank line; anything after
    // them is not read.
    if (!request.contains("\r\n\r\n"))
        return;
    // "GET /a HTTP/1.1" gives "/a". Every path is recorded, unknown ones too.
    const QByteArray path = request.split(' ').value(1);
    requested.append(path);
    auto it = pages.find(path);
    const Page page = it != pages.end() ? it->second : Page{"404 Not Found", "<html><body>not here</body></html>", {}};
    // extraHeaders are put in as they stand, so each of them must end with its own "\r\n".
    socket->write("HTTP/1.1 " + page.status + "\r\nContent-Type: text/html\r\n" + page.extraHeaders
                  + "Content-Length: " + QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n"
                  + page.body);
    socket->disconnectFromHost();
    buffers_.erase(socket);
}

} // namespace mjtest
