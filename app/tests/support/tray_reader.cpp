/*
 * Reads and operates a tray icon through D-Bus calls and turns the replies into plain values.
 * Menu, property and click requests all go through call(), which sends without blocking and spins
 * the event loop until the answer is in; property() wraps it for the standard property getter.
 * readLayout() and readIconImages() unpack the nested replies and have to consume the elements in
 * the exact order of their signature. choose() fetches the menu anew, so the id it clicks comes
 * from the current layout.
 */
#include "support/tray_reader.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDebug>
#include <QTest>
#include <QtEndian>

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuPath = QStringLiteral("/MenuBar");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// One image of an icon pixmap list, a(iiay): width, height, ARGB32 pixels in network byte
// order.
struct IconImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};

// Leaves the argument just past the array, so that a caller inside a larger structure can go on
// with the next field.
QList<IconImage> readIconImages(const QDBusArgument& argument) {
    QList<IconImage> images;
    argument.beginArray();
    while (!argument.atEnd()) {
        IconImage image;
        argument.beginStructure();
        argument >> image.width >> image.height >> image.pixels;
        argument.endStructure();
        images.append(image);
    }
    argument.endArray();
    return images;
}

// A layout node of dbusmenu, (ia{sv}av): its id, its properties, its children as variants.
void readLayout(const QDBusArgument& argument, QList<TrayReader::MenuEntry>& entries, bool top) {
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    // The root only holds the menu together and gets no entry. Entries of a submenu follow their
    // parent in the same flat list, so the nesting is not kept.
    if (!top) {
        TrayReader::MenuEntry entry;
        entry.id = id;
        entry.label = properties.value(QStringLiteral("label")).toString();
        // dbusmenu leaves out properties that have their default value, so a missing "enabled"
        // means the entry can be chosen.
        entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
        entry.separator =
            properties.value(QStringLiteral("type")).toString() == QStringLiteral("separator");
        // dbusmenu writes a mnemonic as "_"; the app's labels have none.
        entries.append(entry);
    }
    argument.beginArray();
    while (!argument.atEnd()) {
        // A D-Bus signature cannot refer to itself, so each child comes wrapped in a variant and
        // is unwrapped before the recursion.
        QDBusVariant child;
        argument >> child;
        readLayout(qvariant_cast<QDBusArgument>(child.variant()), entries, false);
    }
    argument.endArray();
    argument.endStructure();
}

}  // namespace

TrayReader::TrayReader(QString service) : service_(std::move(service)) {}

std::optional<QDBusMessage> TrayReader::call(const QString& path, const QString& interface,
                                             const QString& method,
                                             const QVariantList& arguments) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service_, path, interface, method);
    message.setArguments(arguments);
    // The call gives up after 5000 ms and the wait after 6000, so a silent icon normally ends as
    // an error reply, which is logged below, rather than as a bare time-out.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 5000);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000)) {
        return std::nullopt;
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning().noquote() << "the tray icon answered" << method << "with"
                             << reply.errorMessage();
        return std::nullopt;
    }
    return reply;
}

std::optional<QVariant> TrayReader::property(const QString& name) const {
    const auto reply = call(itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("Get"), {itemInterface, name});
    if (!reply || reply->arguments().isEmpty()) {
        return std::nullopt;
    }
    // The getter's answer is itself a variant around the value; callers get the inner one.
    return qvariant_cast<QDBusVariant>(reply->arguments().first()).variant();
}

std::optional<QList<TrayReader::MenuEntry>> TrayReader::menu() const {
    // Asks for the tree under entry 0, the root, to unlimited depth (-1), with all properties
    // (empty list). The answer holds a revision number first and the layout second, hence the
    // check for two arguments.
    const auto reply =
        call(menuPath, menuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (!reply || reply->arguments().size() < 2) {
        return std::nullopt;
    }
    QList<MenuEntry> entries;
    readLayout(qvariant_cast<QDBusArgument>(reply->arguments().at(1)), entries, true);
    return entries;
}

QStringList TrayReader::menuLines() const {
    QStringList lines;
    const auto entries = menu();
    if (!entries) {
        return {QStringLiteral("(no menu)")};
    }
    for (const MenuEntry& entry : *entries) {
        if (!entry.separator) {
            lines.append(entry.enabled ? entry.label : entry.label + QStringLiteral(" (off)"));
        }
    }
    return lines;
}

QImage TrayReader::icon(int side) const {
    const auto value = property(QStringLiteral("IconPixmap"));
    if (!value) {
        return {};
    }
    QImage found;
    for (const IconImage& image : readIconImages(qvariant_cast<QDBusArgument>(*value))) {
        // The length check keeps the copy below inside the received data: at 4 bytes a pixel, a
        // side of 22 needs 22 * 22 * 4 = 1936 bytes. If several images match, the last one is
        // returned.
        if (image.width == side && image.height == side &&
            image.pixels.size() == image.width * image.height * 4) {
            // Rows of 32-bit pixels have no padding, so one run over all pixels fills the image.
            // QImage keeps each pixel as a number in the machine's own byte order, hence the
            // conversion.
            found = QImage(image.width, image.height, QImage::Format_ARGB32);
            qFromBigEndian<quint32>(image.pixels.constData(), image.width * image.height,
                                    found.bits());
        }
    }
    return found;
}

QString TrayReader::toolTipTitle() const {
    const auto value = property(QStringLiteral("ToolTip"));
    if (!value) {
        return {};
    }
    // (sa(iiay)ss): icon name, images, title, text.
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(*value);
    QString iconName;
    QString title;
    argument.beginStructure();
    argument >> iconName;
    // The images are not wanted; reading them moves the argument on to the title.
    readIconImages(argument);
    argument >> title;
    argument.endStructure();
    return title;
}

bool TrayReader::choose(const QString& label) const {
    const auto entries = menu();
    if (!entries) {
        return false;
    }
    for (const MenuEntry& entry : *entries) {
        // Compares the plain label, without the "(off)" that menuLines() adds. With duplicate
        // labels the first entry gets the click.
        if (entry.label == label && !entry.separator) {
            return call(menuPath, menuInterface, QStringLiteral("Event"),
                        {entry.id, QStringLiteral("clicked"),
                         QVariant::fromValue(QDBusVariant(QVariant(0))), 0U})
                .has_value();
        }
    }
    return false;
}

bool TrayReader::activate() const {
    // The two numbers are the screen position of the click.
    return call(itemPath, itemInterface, QStringLiteral("Activate"), {0, 0}).has_value();
}
