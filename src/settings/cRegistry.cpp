#include "cRegistry.h"

#include "common/AnsiCodePage.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// A registry value that cannot be fitted in memory has no business in a settings store;
// Windows itself caps expanded environment strings at this many characters.
constexpr qsizetype MaxExpandedLength = 32767;

// Text values are stored with one terminating NUL; a value of size n is the n - 1 bytes
// before it. A size of 0 is an empty text, not a missing one.
QString storedText(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("");
    return fromAnsi(bytes.left(bytes.size() - 1));
}

// The first four bytes in little-endian order; a shorter value is padded with zeros as the
// platform leaves the rest of a 4-byte buffer alone.
quint32 storedDword(const QByteArray& bytes)
{
    quint32 v = 0;
    for (qsizetype i = qMin<qsizetype>(bytes.size(), 4) - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[i]);
    return v;
}

QByteArray dwordBytes(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// "%TEMP%\x" names an environment variable and is stored for expansion; "50%" and "%%" do
// not: a second "%" must stand at least two places after the first.
bool namesEnvironmentVariable(const QString& text)
{
    const qsizetype first = text.indexOf(u'%');
    return first >= 0 && text.indexOf(u'%', first + 2) >= 0;
}

// The value as the write error shows it. A byte array has no text form; its leading bytes in
// hex say enough to recognise it.
QString describeForError(const Variant& v)
{
    if (v.kind() != Variant::Kind::Bytes)
        return v.toText();
    constexpr qsizetype Shown = 32;
    const QByteArray b = v.bytes();
    QString hex = QString::fromLatin1(b.left(Shown).toHex(' '));
    if (b.size() > Shown)
        hex += QStringLiteral(" ...");
    return hex;
}

} // namespace

cRegistry::cRegistry(RegistryStore& store) : store_(store) {}

RegistryStore& cRegistry::store() const { return store_; }

AppError cRegistry::error(qint32 number, const QString& description) const
{
    return AppError(number, executableName() + QStringLiteral(".cRegistry"), description);
}

bool cRegistry::KeyExists()
{
    return store().keyExists(classKey_, sectionKey_);
}

bool cRegistry::CreateKey()
{
    if (store().createKey(classKey_, sectionKey_) != regstatus::Ok)
        throw error(ErrGeneral, QStringLiteral("Failed to create registry Key: '") + sectionKey_);
    return true;
}

bool cRegistry::DeleteKey()
{
    if (store().deleteKey(classKey_, sectionKey_) != regstatus::Ok)
        throw error(ErrGeneral, QStringLiteral("Failed to delete registry Key: '%1',Section: '%2")
                                    .arg(QString::number(classKey_), sectionKey_));
    return true;
}

bool cRegistry::DeleteValue()
{
    RegistryStore& s = store();
    const QString root = QString::number(classKey_);
    if (!s.keyOpensForChange(classKey_, sectionKey_))
        throw error(ErrGeneral, QStringLiteral("Failed to open key '%1',Section: '%2' for delete access")
                                    .arg(root, sectionKey_));
    if (s.deleteValue(classKey_, sectionKey_, valueKey_) != regstatus::Ok)
        throw error(ErrGeneral, QStringLiteral("Failed to delete registry Key: '%1',Section: '%2',Key: '%3")
                                    .arg(root, sectionKey_, valueKey_));
    return true;
}

Variant cRegistry::Value()
{
    RegData data;
    const long status = store().queryValue(classKey_, sectionKey_, valueKey_, data);
    if (status != regstatus::Ok && status != regstatus::MoreData)
        return default_;
    valueType_ = data.type;
    switch (data.type) {
    case regtype::Sz:
    case regtype::MultiSz:
        // The NULs between the strings of a multi-string stay in the text.
        return Variant(storedText(data.bytes));
    case regtype::ExpandSz:
        return Variant(ExpandEnvStr(storedText(data.bytes)));
    case regtype::Dword:
        return Variant::fromInt32(qint32(storedDword(data.bytes)));
    case regtype::DwordBigEndian:
        return Variant::fromInt32(qint32(SwapEndian(storedDword(data.bytes))));
    default:
        // Exactly the stored bytes: an empty value reads as an empty array.
        return Variant::fromBytes(data.bytes);
    }
}

void cRegistry::setValue(const Variant& vValue)
{
    RegistryStore& s = store();
    const auto writeError = [&](qint32 number, long status) {
        QString description = QStringLiteral("Failed to set registry value Key: '%1',Section: '%2',Key: '%3' to value: '%4'")
                                  .arg(QString::number(classKey_), sectionKey_, valueKey_, describeForError(vValue));
        // A store that could not save says why (a full disk, a read-only folder): that is what
        // the user can act on, and it is only known now.
        const QString reason = status == regstatus::WriteFault ? s.failureReason() : QString();
        if (!reason.isEmpty())
            description += QStringLiteral(": ") + reason;
        return error(number, description);
    };
    if (const long status = s.createKey(classKey_, sectionKey_); status != regstatus::Ok)
        throw writeError(ErrGeneral, status);

    RegData data;
    long status = regstatus::Ok;
    switch (valueType_) {
    case regtype::Sz:
    case regtype::ExpandSz: {
        if (vValue.kind() == Variant::Kind::Bytes)
            throw error(AppError::TypeMismatch, QStringLiteral("Type mismatch"));
        const QString text = vValue.toText();
        data.type = namesEnvironmentVariable(text) ? regtype::ExpandSz : regtype::Sz;
        data.bytes = toAnsi(text);
        data.bytes.append('\0');
        status = s.setValue(classKey_, sectionKey_, valueKey_, data);
        break;
    }
    case regtype::Binary: {
        if (vValue.kind() != Variant::Kind::Bytes)
            throw error(ErrGeneral, QStringLiteral("Application-defined or object-defined error"));
        // Callers append two zero bytes to what they mean to store, and those two are left out.
        // With fewer than two elements the count would be negative: the platform refuses it.
        const QByteArray bytes = vValue.bytes();
        if (bytes.size() < 2) {
            status = regstatus::InvalidParameter;
            break;
        }
        data.type = regtype::Binary;
        data.bytes = bytes.left(bytes.size() - 2);
        status = s.setValue(classKey_, sectionKey_, valueKey_, data);
        break;
    }
    case regtype::Dword:
    case regtype::DwordBigEndian:
        // Only 16- and 32-bit integers are written, and always as REG_DWORD in machine order.
        if (!vValue.isInteger())
            return;
        data.type = regtype::Dword;
        data.bytes = dwordBytes(quint32(vValue.integer()));
        status = s.setValue(classKey_, sectionKey_, valueKey_, data);
        break;
    default:
        status = regstatus::InvalidData;
        break;
    }
    if (status != regstatus::Ok)
        throw writeError(ErrSetValue, status);
}

bool cRegistry::EnumerateValues(QStringList& sKeyNames, qint32& iKeyCount)
{
    sKeyNames.clear();
    iKeyCount = 0;
    QStringList names;
    if (store().valueNames(classKey_, sectionKey_, names) == regstatus::Ok) {
        sKeyNames = names;
        iKeyCount = qint32(sKeyNames.size());
    }
    return true;
}

bool cRegistry::EnumerateSections(QStringList& sSect, qint32& iSectCount)
{
    sSect.clear();
    iSectCount = 0;
    try {
        QStringList names;
        if (store().subkeyNames(classKey_, sectionKey_, names) == regstatus::Ok) {
            for (QString& name : names) {
                const qsizetype nul = name.indexOf(QChar(u'\0'));
                if (nul >= 0)
                    name.truncate(nul);
            }
            sSect = names;
            iSectCount = qint32(sSect.size());
        }
    } catch (const AppError& e) {
        throw error(ErrEnumerate, e.description());
    } catch (const std::exception& e) {
        throw error(ErrEnumerate, QString::fromLocal8Bit(e.what()));
    }
    return true;
}

void cRegistry::SetClassesValue(const QString& t)
{
    const QString section = sectionKey_;
    // The cursor is put back even when a write fails, so that the caller's next use of it
    // does not land under SOFTWARE\Classes.
    struct RestoreSection {
        QString& key;
        const QString& saved;
        ~RestoreSection() { key = saved; }
    } restore{sectionKey_, section};

    classKey_ = hkey::ClassesRoot;
    setValue(Variant(t));
    classKey_ = hkey::LocalMachine;
    sectionKey_ = QStringLiteral("SOFTWARE\\Classes\\") + section;
    setValue(Variant(t));
}

void cRegistry::CreateEXEAssociation(QString sExePath, const QString& sClassName, const QString& sClassDescription,
                                     const QString& sAssociation, const QString& sOpenMenuText, bool bSupportPrint,
                                     const QString& sPrintMenuText, bool bSupportNew, const QString& sNewMenuText,
                                     bool bSupportInstall, const QString& sInstallMenuText, qint32 lDefaultIconIndex)
{
    // Blanks only, as the path's own tabs or line breaks would be part of a file name.
    qsizetype b = 0, e = sExePath.size();
    while (b < e && sExePath[b] == u' ')
        ++b;
    while (e > b && sExePath[e - 1] == u' ')
        --e;
    QString quoted = sExePath.mid(b, e - b);
    if (!quoted.startsWith(u'"'))
        quoted.prepend(u'"');
    if (!quoted.endsWith(u'"'))
        quoted.append(u'"');

    valueType_ = regtype::Sz;
    valueKey_.clear();
    const auto write = [&](const QString& key, const QString& text) {
        sectionKey_ = key;
        SetClassesValue(text);
    };
    const auto orDefault = [](const QString& text, const QString& fallback) {
        return text.isEmpty() ? fallback : text;
    };
    const QString shell = sClassName + QStringLiteral("\\shell\\");

    write(QStringLiteral(".") + sAssociation, sClassName);
    write(sClassName, sClassDescription);
    write(shell + QStringLiteral("open"), orDefault(sOpenMenuText, QStringLiteral("&Open")));
    write(shell + QStringLiteral("open\\command"), quoted + QStringLiteral(" \"%1\""));
    if (bSupportPrint) {
        write(shell + QStringLiteral("print"), orDefault(sPrintMenuText, QStringLiteral("&Print")));
        write(shell + QStringLiteral("print\\command"), quoted + QStringLiteral(" /p \"%1\""));
    }
    if (bSupportInstall) {
        write(shell + QStringLiteral("add"), orDefault(sInstallMenuText, QStringLiteral("&Install ") + sAssociation));
        write(shell + QStringLiteral("add\\command"), quoted + QStringLiteral(" /a \"%1\""));
    }
    if (bSupportNew) {
        write(shell + QStringLiteral("new"), orDefault(sNewMenuText, QStringLiteral("&New")));
        write(shell + QStringLiteral("new\\command"), quoted + QStringLiteral(" /n \"%1\""));
    }
    if (lDefaultIconIndex > -1)
        write(sClassName + QStringLiteral("\\DefaultIcon"), quoted + QLatin1Char(',') + QString::number(lDefaultIconIndex));
}

void cRegistry::CreateAdditionalEXEAssociations(const QString& sClassName, const QList<QString>& vItems)
{
    if (vItems.size() % 3 != 0)
        throw error(ErrParameters,
                    QStringLiteral("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command"));
    sectionKey_ = sClassName;
    if (!KeyExists())
        throw error(ErrNoClass, QStringLiteral("Error - attempt to create additional associations before class defined."));
    for (qsizetype i = 0; i + 2 < vItems.size(); i += 3) {
        valueType_ = regtype::Sz;
        valueKey_.clear();
        const QString verbKey = sClassName + QStringLiteral("\\shell\\") + vItems[i];
        sectionKey_ = verbKey;
        SetClassesValue(vItems[i + 1]);
        sectionKey_ = verbKey + QStringLiteral("\\command");
        SetClassesValue(vItems[i + 2]);
    }
}

quint32 cRegistry::SwapEndian(quint32 v)
{
    return ((v & 0x000000FFu) << 24) | ((v & 0x0000FF00u) << 8) | ((v & 0x00FF0000u) >> 8) | ((v & 0xFF000000u) >> 24);
}

#ifdef Q_OS_WIN
QString cRegistry::ExpandEnvStr(const QString& s)
{
    const QByteArray source = toAnsi(s);
    const DWORD needed = ExpandEnvironmentStringsA(source.constData(), nullptr, 0);
    if (needed == 0 || needed > DWORD(MaxExpandedLength) + 1)
        return s;
    QByteArray buffer(qsizetype(needed), '\0');
    const DWORD written = ExpandEnvironmentStringsA(source.constData(), buffer.data(), needed);
    if (written == 0 || written > needed)
        return s;
    return fromAnsi(buffer.left(qsizetype(needed) - 1));
}
#else
// Windows' rules, with the process environment: %NAME% of a set variable becomes its value,
// anything else (an unset name, "%%", a lone "%") stays as it is.
QString cRegistry::ExpandEnvStr(const QString& s)
{
    QString out;
    qsizetype pos = 0;
    while (pos < s.size()) {
        const qsizetype open = s.indexOf(u'%', pos);
        if (open < 0) {
            out += QStringView(s).mid(pos);
            break;
        }
        out += QStringView(s).mid(pos, open - pos);
        const qsizetype close = s.indexOf(u'%', open + 1);
        if (close < 0) {
            out += QStringView(s).mid(open);
            break;
        }
        const QString name = s.mid(open + 1, close - open - 1);
        const QByteArray key = name.toLocal8Bit();
        if (!name.isEmpty() && !key.contains('=') && !key.contains('\0') && qEnvironmentVariableIsSet(key.constData()))
            out += qEnvironmentVariable(key.constData());
        else
            out += QStringView(s).mid(open, close - open + 1);
        pos = close + 1;
        if (out.size() > MaxExpandedLength)
            return s;
    }
    return out;
}
#endif
