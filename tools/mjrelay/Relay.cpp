/*
 * Serves loopback TCP links and in-process test peers as members of one relay. Bytes from a link
 * go through its Reader and then to handle, which logs the member in, records what it wants,
 * answers PING and passes SEND on through deliver. users_ holds every logged-in member by name;
 * test peers are members whose socket is null. A status change reaches a user through refresh and
 * refreshWantersOf, and a PEER message is sent only when the status differs from the one last
 * sent. close is the one way out: it detaches the socket, updates the lists and wanters, and
 * defers the delete.
 */
#include "Relay.h"

#include "platform/TestPattern.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace mj::mjrelay {

using namespace VideoWire;

// One per socket link or test peer; the fields from sparse onward are used only for test peers.
struct Relay::Member {
    QTcpSocket* socket = nullptr; // none for a test peer
    QString name;
    bool loggedIn = false;
    bool closing = false;
    // A value of true means every frame and false means sparse, as sent in WANT.
    QHash<QString, bool> wants;       // name -> wants every frame
    QHash<QString, int> told;         // name -> the PEER status last sent
    Reader reader{From::Client};
    QTimer helloTimer, silenceTimer;
    struct Window {
        // This starts far in the past, so a sender's first frame always opens a new one-second
        // window.
        double start = -1e9;
        int count = 0;
    };
    QHash<QString, Window> rate;      // sender -> its frames in the current second
    QHash<QString, int> sent;         // sender -> frames passed on to this link
    // Test peers.
    bool sparse = false;
    int patternN = 0;
    QSet<QString> greeted;            // users sent the format and mode
    QHash<QString, int> got;          // sender -> frames received
};

// The default clock sits in a shared_ptr so that copies of the lambda keep it alive; it turns
// nanoseconds into seconds.
Relay::Relay(const Limits& limits, std::function<double()> now) : limits_(limits), now_(std::move(now))
{
    if (!now_) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        now_ = [clock] { return clock->nsecsElapsed() / 1e9; };
    }
    // 100 ms is 1000 / peerRate_ at the default rate of 10.
    peerTimer_.setInterval(100);
    connect(&peerTimer_, &QTimer::timeout, this, [this] { PeerTick(); });
}

Relay::~Relay()
{
    // Each socket is disconnected from this first, so none of its signals can reach a lambda that
    // holds a deleted Member.
    for (Member* m : links_) {
        if (m->socket)
            m->socket->disconnect(this);
        delete m;
    }
    qDeleteAll(peers_);
    qDeleteAll(retired_);
}

bool Relay::Listen(quint16 port)
{
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 Relay::Port() const
{
    return server_ ? server_->serverPort() : 0;
}

void Relay::AddPeer(const QString& name, bool sparse)
{
    // A name that NameFits rejects, or one already logged in, is ignored; a peer never replaces a
    // user.
    if (!NameFits(name) || users_.contains(name))
        return;
    auto* p = new Member;
    p->name = name;
    p->loggedIn = true;
    p->sparse = sparse;
    peers_.append(p);
    users_.insert(name, p);
    // Every socket user that already wants the new peer is wanted back, and then told its new
    // status by refreshWantersOf.
    for (Member* m : users_.values()) {
        if (m->socket && m->wants.contains(name))
            peerWantsBack(p, m);
    }
    refreshWantersOf(name);
    if (peerRate_ > 0)
        peerTimer_.start();
}

void Relay::RemovePeer(const QString& name)
{
    Member* p = users_.value(name);
    // Only test peers are removed here; a socket user of the same name is left alone, and no BYE
    // is sent.
    if (p && peers_.contains(p))
        close(p, -1);
}

void Relay::SetPeerRate(int framesPerSecond)
{
    peerRate_ = std::max(0, framesPerSecond);
    if (peerRate_ == 0) {
        peerTimer_.stop();
        return;
    }
    // For example, 30 fps gives a 33 ms interval, and 2000 fps gives 0, which is raised to 1.
    peerTimer_.setInterval(std::max(1, 1000 / peerRate_));
    if (!peers_.isEmpty())
        peerTimer_.start();
}

void Relay::SetReportSent(bool on)
{
    reportSent_ = on;
}

QHash<QString, QHash<QString, int>> Relay::PeerFrames() const
{
    QHash<QString, QHash<QString, int>> out;
    for (const Member* p : peers_)
        out.insert(p->name, p->got);
    return out;
}

QStringList Relay::Users() const
{
    return users_.keys();
}

void Relay::PeerTick()
{
    // Iterates over a copy, so the loop stays valid if peers_ changes during delivery.
    for (Member* p : QList<Member*>(peers_)) {
        QByteArray frame;
        for (const QString& name : p->wants.keys()) {
            Member* to = users_.value(name);
            // Only mutual pairs get frames; a name that logged out or stopped wanting is skipped.
            if (!to || !to->wants.contains(p->name))
                continue;
            // Format and Mode go to each user once, before its first frame; close clears greeted,
            // so a user who logs in again is greeted again.
            if (!p->greeted.contains(name)) {
                p->greeted.insert(name);
                deliver(p, to, Format, QByteArray("JPEG 320x240"));
                deliver(p, to, Mode, QByteArray("\x00\x02", 2));
            }
            // Each tick encodes one frame per peer and shares it among all its receivers, so
            // patternN advances once per tick.
            if (frame.isEmpty())
                frame = EncodeVideoFrame(TestPatternImage(++p->patternN, p->name));
            deliver(p, to, Frame, frame);
        }
    }
}

void Relay::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Over the limit, a socket gets RelayBye Full and is closed without a Member, and it
        // deletes itself once disconnected.
        if (links_.size() >= limits_.maxConnections) {
            socket->write(EncodeByte(RelayBye, Full));
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        // A small system buffer, so that what waits for a slow reader shows
        // in the queue the relay bounds.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        auto* m = new Member;
        m->socket = socket;
        links_.append(m);
        m->helloTimer.setSingleShot(true);
        m->silenceTimer.setSingleShot(true);
        connect(&m->helloTimer, &QTimer::timeout, this, [this, m] { close(m, TimedOut); });
        connect(&m->silenceTimer, &QTimer::timeout, this, [this, m] { close(m, TimedOut); });
        connect(socket, &QTcpSocket::readyRead, this, [this, m] { readable(m); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, m] { close(m, -1); });
        m->helloTimer.start(limits_.helloMs);
        m->silenceTimer.start(limits_.silenceMs);
        // Data that came in before readyRead was connected is read at once.
        if (socket->bytesAvailable() > 0)
            readable(m);
    }
}

void Relay::readable(Member* m)
{
    if (m->closing)
        return;
    m->reader.Append(m->socket->readAll());
    // Any bytes, even part of a message, restart the silence timer.
    m->silenceTimer.start(limits_.silenceMs);
    Message msg;
    // The loop stops once handle closes the member (BYE, malformed), and the rest of the buffer is
    // left unread.
    while (!m->closing) {
        const Reader::Result result = m->reader.Next(msg);
        if (result == Reader::Result::Incomplete)
            return;
        if (result == Reader::Result::Malformed) {
            close(m, Malformed);
            return;
        }
        handle(m, msg);
    }
}

void Relay::handle(Member* m, const Message& msg)
{
    if (!m->loggedIn) {
        if (msg.type == Hello)
            login(m, msg);
        else
            close(m, Malformed);
        return;
    }
    switch (msg.type) {
    case Want: {
        // Wanting an already wanted name only updates its flag and does not count against
        // maxWants.
        if (!m->wants.contains(msg.name) && m->wants.size() >= limits_.maxWants) {
            close(m, TooManyWants);
            return;
        }
        m->wants.insert(msg.name, msg.value != 0);
        // Forgetting told makes refresh send this name's status again even if it is unchanged.
        m->told.remove(msg.name);
        Member* target = users_.value(msg.name);
        // A target with no socket is a test peer, which wants the wanter back at once.
        if (target && !target->socket)
            peerWantsBack(target, m);
        // refresh tells m about its wants, and refreshWantersOf tells those who want m, whose
        // status has changed.
        refresh(m);
        refreshWantersOf(m->name);
        break;
    }
    case Unwant:
        m->wants.remove(msg.name);
        m->told.remove(msg.name);
        refreshWantersOf(m->name);
        break;
    case Send: {
        Member* target = users_.value(msg.name);
        // SEND passes only between two different users who want each other; msg.value carries the
        // kind.
        if (target && target != m && m->wants.contains(target->name) && target->wants.contains(m->name))
            deliver(m, target, static_cast<Kind>(msg.value), msg.payload);
        break;
    }
    case Ping:
        send(m, EncodeSimple(Ping));
        break;
    case Bye:
        close(m, -1);
        break;
    default: // a second HELLO
        close(m, Malformed);
        break;
    }
}

void Relay::login(Member* m, const Message& msg)
{
    // A wrong version gets Welcome WrongVersion and is closed with no BYE.
    if (msg.version != Version) {
        send(m, EncodeByte(Welcome, WrongVersion));
        close(m, -1);
        return;
    }
    // The older member of the name is closed while users_ still maps to it, so its close removes
    // it and tells its wanters before the new one is inserted.
    if (Member* old = users_.value(msg.name))
        close(old, Replaced);
    m->loggedIn = true;
    m->name = msg.name;
    m->helloTimer.stop();
    users_.insert(m->name, m);
    send(m, EncodeByte(Welcome, Accepted));
    print(QStringLiteral("login %1").arg(m->name));
    refreshWantersOf(m->name);
}

void Relay::close(Member* m, int reason)
{
    // Repeated closes from timers, disconnected or handle have no effect after the first.
    if (m->closing)
        return;
    m->closing = true;
    m->helloTimer.stop();
    m->silenceTimer.stop();
    if (QTcpSocket* socket = m->socket) {
        // Detaching first keeps the disconnected signal from calling close again and keeps further
        // reads from being handled.
        socket->disconnect(this);
        if (reason >= 0)
            socket->write(EncodeByte(RelayBye, static_cast<uint8_t>(reason)));
        // What was written still goes out; a reader that takes nothing is
        // cut off.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // After two seconds a socket that has not finished disconnecting is aborted.
        QTimer::singleShot(2000, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
        m->socket = nullptr;
    }
    links_.removeAll(m);
    peers_.removeAll(m);
    // A link that never logged in, or whose name now maps to another member, leaves users_
    // unchanged.
    const bool wasUser = m->loggedIn && users_.value(m->name) == m;
    if (wasUser) {
        users_.remove(m->name);
        print(QStringLiteral("logout %1").arg(m->name));
        // Peers forget the user, so a later login under the name starts without a want and is
        // greeted anew.
        for (Member* p : peers_) {
            p->wants.remove(m->name);
            p->greeted.remove(m->name);
        }
        refreshWantersOf(m->name);
    }
    // Deleted once the event that closed it is over.
    retired_.append(m);
    // m stays valid until the event loop turns again, because callers such as readable still read
    // m->closing after handle returns.
    QTimer::singleShot(0, this, [this] {
        qDeleteAll(retired_);
        retired_.clear();
    });
}

void Relay::deliver(Member* from, Member* to, Kind kind, const QByteArray& payload)
{
    // A receiver with no socket is a test peer: it counts each frame, and other kinds are dropped.
    if (!to->socket) {
        if (kind == Frame) {
            const int n = ++to->got[from->name];
            print(QStringLiteral("frame %1 from %2 #%3 %4 bytes").arg(to->name, from->name).arg(n).arg(payload.size()));
            if (OnPeerFrame)
                OnPeerFrame(to->name, from->name, payload);
        }
        return;
    }
    if (kind == Frame) {
        // With framesPerSecond 30, frames 31 and later from one sender within a window are dropped
        // until t - w.start reaches 1.0.
        Member::Window& w = to->rate[from->name];
        const double t = now_();
        if (t - w.start >= 1.0) {
            w.start = t;
            w.count = 0;
        }
        // Only frames are dropped by the rate or the queue; other kinds are always written.
        if (w.count >= limits_.framesPerSecond || to->socket->bytesToWrite() >= limits_.queueBytes)
            return;
        ++w.count;
        if (reportSent_) {
            const int n = ++to->sent[from->name];
            print(QStringLiteral("sent %1 from %2 #%3 %4 bytes").arg(to->name, from->name).arg(n).arg(payload.size()));
        }
    }
    send(to, EncodeData(from->name, kind, payload));
}

// The status is the other user's view of the viewer: Offline if that user is not logged in, Online
// if it does not want the viewer, otherwise mutual with that user's own sparse or every flag.
PeerStatus Relay::status(const Member* viewer, const QString& other) const
{
    const Member* o = users_.value(other);
    if (!o)
        return Offline;
    if (!o->wants.contains(viewer->name))
        return Online;
    return o->wants.value(viewer->name) ? MutualEvery : MutualSparse;
}

void Relay::refresh(Member* viewer)
{
    if (!viewer->socket)
        return;
    for (auto it = viewer->wants.cbegin(); it != viewer->wants.cend(); ++it) {
        const PeerStatus s = status(viewer, it.key());
        // -1 marks a name not yet told, so its first status is always sent.
        if (viewer->told.value(it.key(), -1) != s) {
            viewer->told.insert(it.key(), s);
            send(viewer, EncodePeer(it.key(), s));
        }
    }
}

void Relay::refreshWantersOf(const QString& name)
{
    for (Member* m : users_.values()) {
        if (m->wants.contains(name))
            refresh(m);
    }
}

void Relay::peerWantsBack(Member* peer, Member* wanter)
{
    // A peer wants the user back with every frame unless the peer was added as sparse.
    peer->wants.insert(wanter->name, !peer->sparse);
}

void Relay::send(Member* m, const QByteArray& bytes)
{
    // Only connected sockets are written; test peers and closed links get nothing.
    if (m->socket && m->socket->state() == QAbstractSocket::ConnectedState)
        m->socket->write(bytes);
}

void Relay::print(const QString& line)
{
    if (OnLine)
        OnLine(line);
}

} // namespace mj::mjrelay
