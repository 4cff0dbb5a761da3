#pragma once
#include "RegistryStore.h"
#include "common/AppError.h"
#include "common/Variant.h"

#include <QStringList>
#include <QVariantList>

// The program's one way into the registry: a cursor with a root (ClassKey), a key path
// (SectionKey), a value name (ValueKey) and a type for writes (ValueType). Every operation
// opens what it needs and lets it go before returning. Failures raise AppError with the
// source "<executable>.cRegistry".
class cRegistry {
public:
    // `store` is not owned and must outlive this object.
    explicit cRegistry(RegistryStore& store);

    // Plain accessors.
    qint32 ClassKey() const { return classKey_; }
    void setClassKey(qint32 eKey) { classKey_ = eKey; }
    QString SectionKey() const { return sectionKey_; }
    void setSectionKey(const QString& sSectionKey) { sectionKey_ = sSectionKey; }
    QString ValueKey() const { return valueKey_; }
    void setValueKey(const QString& sValueKey) { valueKey_ = sValueKey; }
    qint32 ValueType() const { return valueType_; }
    void setValueType(qint32 eValueType) { valueType_ = eValueType; }
    Variant Default() const { return default_; }
    void setDefault(const Variant& vDefault) { default_ = vDefault; }

    bool KeyExists();
    bool CreateKey();
    bool DeleteKey();
    bool DeleteValue();

    // Reads ValueKey; Default when it cannot be read. Sets ValueType to the type read.
    Variant Value();
    // Writes vValue as ValueType (see the type rules in the implementation).
    void setValue(const Variant& vValue);

    bool EnumerateValues(QStringList& sKeyNames, qint32& iKeyCount);
    bool EnumerateSections(QStringList& sSect, qint32& iSectCount);

    void CreateEXEAssociation(QString sExePath, const QString& sClassName, const QString& sClassDescription,
                              const QString& sAssociation, const QString& sOpenMenuText = QString(),
                              bool bSupportPrint = false, const QString& sPrintMenuText = QString(),
                              bool bSupportNew = false, const QString& sNewMenuText = QString(),
                              bool bSupportInstall = false, const QString& sInstallMenuText = QString(),
                              qint32 lDefaultIconIndex = -1);
    void CreateAdditionalEXEAssociations(const QString& sClassName, const QList<QString>& vItems);

    // Error numbers.
    static constexpr qint32 ErrGeneral = 26001;
    static constexpr qint32 ErrSetValue = qint32(0x800469A9u);
    static constexpr qint32 ErrEnumerate = qint32(0x800469AAu);
    static constexpr qint32 ErrParameters = qint32(0x800469ACu);
    static constexpr qint32 ErrNoClass = qint32(0x800469ADu);

private:
    void SetClassesValue(const QString& t);
    static quint32 SwapEndian(quint32 v);
    static QString ExpandEnvStr(const QString& s);
    AppError error(qint32 number, const QString& description) const;
    RegistryStore& store() const;

    RegistryStore& store_;
    qint32 classKey_ = 0;
    QString sectionKey_;
    QString valueKey_;
    qint32 valueType_ = 0;
    Variant default_;
};
