#pragma once
#include <QByteArray>
#include <QString>
#include <variant>

// The loosely typed value that registry reads return and writes take: empty, text, a byte,
// a 16-bit or 32-bit integer, or a byte array. An empty value equals "", has length 0 and
// converts to the number 0, which is how callers treat a missing setting as not set.
class Variant {
public:
    enum class Kind { Empty, Text, Byte, Int16, Int32, Bytes };

    Variant() = default;
    Variant(const QString& text) : v_(text) {}
    Variant(const char* text) : v_(QString::fromUtf8(text)) {}
    static Variant fromByte(quint8 b) { Variant x; x.v_ = ByteBox{b}; return x; }
    static Variant fromInt16(qint16 n) { Variant x; x.v_ = n; return x; }
    static Variant fromInt32(qint32 n) { Variant x; x.v_ = n; return x; }
    static Variant fromBytes(const QByteArray& b) { Variant x; x.v_ = b; return x; }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isInteger() const { return kind() == Kind::Int16 || kind() == Kind::Int32; }

    // Length as text: characters of the text, digits of a number, bytes of an array.
    qsizetype length() const;
    // As text: numbers as plain decimal digits. A byte array has no text form (type mismatch).
    QString toText() const;
    // Strict conversion to a number: text must be a number (blanks around it allowed, as
    // "12", "-1", "1.5", "&H1F"); anything else raises the type-mismatch error.
    double toNumber() const;
    // Like toNumber(), rounded to a 32-bit integer (overflow error past its range).
    qint32 toInt32() const;
    // True when toNumber() would succeed.
    bool isNumeric() const;
    // The leading number of the text form, 0 when it starts with none ("5abc" gives 5).
    double leadingNumber() const;

    QByteArray bytes() const { return kind() == Kind::Bytes ? std::get<QByteArray>(v_) : QByteArray(); }
    qint32 integer() const;

    bool operator==(const QString& text) const;
    bool operator==(const Variant& other) const { return v_ == other.v_; }

private:
    struct ByteBox {
        quint8 b;
        bool operator==(const ByteBox&) const = default;
    };
    std::variant<std::monostate, QString, ByteBox, qint16, qint32, QByteArray> v_;
};

// Number parsing shared with every place that turns user or stored text into a number.
namespace numbers {
// Whole text as a number in the manner above; false when it is not one.
bool parse(const QString& text, double& out);
// The leading number of a text, 0 when there is none.
double leading(const QString& text);
} // namespace numbers
