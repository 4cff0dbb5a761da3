/*
 * Builds the chat lines about the router's ports from the worker's outcomes. openOutcomeText picks
 * a message by result and, for an opening, by how the router's stated address classifies. Refusals
 * add a hint chosen by the router's error code, and a private or missing address adds a note about
 * a router in front. reachableFromInternet applies the same address test that decides whether the
 * opening message names a public address. The shared fragments are spliced into several messages,
 * so their wording must read well in each place.
 */
#include "RouterPortsText.h"

namespace {

// Lower case and without a final stop, because it is spliced into sentences after "or" and after a
// colon. refusalMeaning's default capitalises it where it starts a sentence.
const QString kPortsByHand = QStringLiteral("forward TCP port 47624 and TCP and UDP ports 2300-2400 to this computer "
                                            "in your router's settings");
// Appended after a finished sentence, so it carries its own capital letter and stop.
const QString kStillHosted =
    QStringLiteral("Your game is hosted all the same, but players on the internet may not be able to join.");

// The router's refusals that the user can do something about, in the user's words.
QString refusalMeaning(int code)
{
    // Only five codes get a specific hint; every other code falls to the default.
    switch (code) {
    case 718:
        return QStringLiteral("another machine on your network holds these ports. Only one computer behind a router "
                              "can host GTA2 games at a time: end the game hosted on the other computer (a Skelmar "
                              "there closes its ports when it stops hosting), then host again");
    case 606:
        return QStringLiteral("not authorised. Your router lets UPnP open only some ports, or only for some "
                              "computers: allow this computer and these ports in its UPnP settings, or ") +
               kPortsByHand;
    case 501:
        return QStringLiteral("the router could not do it. Restart the router, or ") + kPortsByHand;
    case 728:
        return QStringLiteral("the router has no room for more mappings. Remove old ones in its settings, or ") +
               kPortsByHand;
    case 729:
        return QStringLiteral("the ports are used by another service of the router. Free them in its settings, or ") +
               kPortsByHand;
    default:
        // Capitalises the fragment's first letter because it starts a new sentence here: "... does
        // not allow it. Forward TCP port 47624 ...".
        return QStringLiteral("the router does not allow it. ") + kPortsByHand.left(1).toUpper() + kPortsByHand.mid(1);
    }
}

QString upstreamRouterNote(const RouterExternalAddress& external, bool routerOnline)
{
    // Checked first, so a private address gets this note even when the router also says it is
    // offline.
    if (external.kind == RouterExternalAddress::Kind::Private)
        return QStringLiteral(" Your router's own internet address, %1, is a private one: another router stands "
                              "between it and the internet, and that one must forward the same ports to this router.")
            .arg(external.text);
    // An unusable address and a router reporting its internet side down both get this note. A
    // public address from a router that is online adds nothing.
    if (external.kind == RouterExternalAddress::Kind::Unusable || !routerOnline)
        return QStringLiteral(" Your router has no public internet address: it may not be connected, or another "
                              "router stands between it and the internet, which must forward the same ports to it.");
    return QString();
}

} // namespace

QString portText(const PortRequest& port)
{
    // For example, {Udp, 2350} gives "UDP port 2350".
    return (port.protocol == PortProtocol::Tcp ? QStringLiteral("TCP port ") : QStringLiteral("UDP port ")) +
           QString::number(port.port);
}

bool reachableFromInternet(const OpenOutcome& outcome)
{
    // Opened alone is not enough: an opening behind a private or missing address is not reachable.
    return outcome.result == OpenOutcome::Result::Opened &&
           classifyRouterExternalAddress(outcome.externalAddress).kind == RouterExternalAddress::Kind::Public;
}

QString openOutcomeText(const OpenOutcome& outcome, int discoverMs)
{
    const RouterExternalAddress external = classifyRouterExternalAddress(outcome.externalAddress);
    const QString lan = QString::fromStdString(outcome.lanAddress);
    switch (outcome.result) {
    case OpenOutcome::Result::Opened:
        // Uses the same Public test as reachableFromInternet, so this message names an address
        // exactly when RouterPorts reports the ports open.
        if (external.kind == RouterExternalAddress::Kind::Public)
            return QStringLiteral("Your router opened GTA2's ports for your game (TCP 47624, TCP and UDP 2300-2400, "
                                  "to this computer at %1): players on the internet reach you at %2.")
                .arg(lan, external.text);
        return QStringLiteral("Your router opened GTA2's ports for your game (to this computer at %1), but players on "
                              "the internet still may not reach you.")
                   .arg(lan) +
               upstreamRouterNote(external, outcome.routerOnline);
    case OpenOutcome::Result::NoRouter:
        // discoverMs is shown in whole seconds by integer division: 2000 gives 2, and 1500 would
        // give 1.
        return QStringLiteral("No UPnP router answered within %1 seconds, so GTA2's ports were not opened: switch on "
                              "UPnP in your router's settings, or %2. ")
                   .arg(discoverMs / 1000)
                   .arg(kPortsByHand) +
               kStillHosted;
    case OpenOutcome::Result::NotAGateway:
        return QStringLiteral("A UPnP device answered, but no router that can open ports, so GTA2's ports were not "
                              "opened: %1. ")
                   .arg(kPortsByHand) +
               kStillHosted;
    case OpenOutcome::Result::NetworkUnusable:
        return QStringLiteral("Skelmar could not search for your router (this computer's network did not let the "
                              "search out), so GTA2's ports were not opened: %1. ")
                   .arg(kPortsByHand) +
               kStillHosted;
    case OpenOutcome::Result::Refused:
        // A negative code is taken as the router not answering, not as a refusal code. That path
        // asks the user to host again and adds no address note.
        if (outcome.failure.code < 0)
            return QStringLiteral("Your router stopped answering while Skelmar opened GTA2's ports (%1 failed: %2), so "
                                  "they were not opened. Host again to retry, or %3. ")
                       .arg(portText(outcome.failedPort), QString::fromStdString(outcome.failure.text), kPortsByHand) +
                   kStillHosted;
        return QStringLiteral("Your router refused to open %1 for this computer (error %2: %3).")
                   .arg(portText(outcome.failedPort))
                   .arg(outcome.failure.code)
                   .arg(refusalMeaning(outcome.failure.code)) +
               upstreamRouterNote(external, outcome.routerOnline) + QLatin1Char(' ') + kStillHosted;
    // Cancelled falls through to an empty string. RouterPorts drops cancelled answers before
    // asking for text.
    case OpenOutcome::Result::Cancelled:
        break;
    }
    return QString();
}

QString renewalLostText(const OpenOutcome& outcome, int discoverMs)
{
    // Prefixes the ordinary explanation of the failed renewal with a sentence saying what was
    // lost.
    return QStringLiteral("GTA2's ports on your router could not be kept open. ") + openOutcomeText(outcome, discoverMs);
}

QString closeOutcomeText(const CloseOutcome& outcome)
{
    // Nothing was left undeleted, so the empty string tells the caller to stay silent.
    if (outcome.left == 0)
        return QString();
    const QString what = QStringLiteral("Your router did not close %1 of GTA2's ports when Skelmar asked (%2).")
                             .arg(outcome.left)
                             .arg(QString::fromStdString(outcome.failure.text));
    // Mappings without an end never expire, so only removing them by hand helps; the user is given
    // the name they carry in the router's list.
    if (outcome.permanentLeases)
        return what + QStringLiteral(" Your router keeps them until they are removed: delete the mappings named \"%1\" "
                                     "in its settings.")
                          .arg(QLatin1String(RouterMappingDescription));
    // This fixed text matches the 3600-second lease that RouterPorts plans.
    return what + QStringLiteral(" It closes them by itself within the hour.");
}

QString builtWithoutUpnpText()
{
    // The fragment is lower case and has no stop, so it is appended mid-sentence and finished with
    // a full stop here.
    return QStringLiteral("This copy of Skelmar was built without UPnP, so it cannot open GTA2's ports on your router: "
                          "if players on the internet cannot join, ") +
           kPortsByHand + QLatin1Char('.');
}
