/*
 * Implements the runtime's errors, number conversions and program end. CInt, CLng and CDbl read
 * text through parseNumber, which accepts only a whole number text; whole-number results pass
 * through checkedRange, which rounds half to even and then raises error 6 outside the type's
 * range. Bad text raises error 13 through Raise, which throws RuntimeError with ErrorText's
 * wording when no description is given. Val reads text leniently and never raises. EndProgram runs
 * a replaceable action, then exits without unwinding.
 */
#include "platform/Runtime.h"


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace mj {

namespace {

// A function-local static, so it is usable from any caller at any time; it stays empty until
// SetEndProgramAction sets it.
std::function<void(int)>& endAction()
{
    static std::function<void(int)> action;
    return action;
}

// Parses a whole text as a number the way the runtime's conversions do.
// Returns nothing when the text is not a number.
std::optional<double> parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.size() > 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h' || t[1] == u'O' || t[1] == u'o')) {
        const bool hex = t[1] == u'H' || t[1] == u'h';
        bool ok = false;
        const qulonglong v = t.mid(2).toULongLong(&ok, hex ? 16 : 8);
        if (!ok || v > 0xFFFFFFFFull)
            return std::nullopt;
        // Up to 16 bits the literal is an Integer, else a Long: both signed.
        if (v <= 0xFFFF)
            return static_cast<double>(static_cast<int16_t>(v));
        // Sign follows the literal's width: "&HFFFF" is 65535, which fits 16 bits and gives -1,
        // while "&HFFFFFFFF" gives -1 as a Long.
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }
    QString s = t;
    // A D exponent reads as E, so "1D3" gives 1000.
    s.replace(u'D', u'E').replace(u'd', u'e');
    bool ok = false;
    const double v = s.toDouble(&ok);
    // Results that are not finite count as not a number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double checkedRange(double v, double lo, double hi)
{
    // The range is checked after rounding: 32767.4 rounds to 32767 and fits, but 32767.5 rounds to
    // 32768 and overflows. A NaN fails both comparisons, so it also raises error 6.
    const double r = RoundHalfEven(v);
    if (!(r >= lo && r <= hi))
        Raise(ErrOverflow);
    return r;
}

} // namespace

QString ErrorText(int number)
{
    switch (number) {
    case ErrInvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case ErrOverflow: return QStringLiteral("Overflow");
    case ErrSubscript: return QStringLiteral("Subscript out of range");
    case ErrTypeMismatch: return QStringLiteral("Type mismatch");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrPathAccess: return QStringLiteral("Path/File access error");
    case ErrObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case ErrControlArrayMissing: return QStringLiteral("Control array element does not exist");
    case ErrControlArrayExists: return QStringLiteral("Object already loaded");
    case ErrResourceNotFound: return QStringLiteral("Resource with identifier not found");
    case ErrInvalidPicture: return QStringLiteral("Invalid picture");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(QStringLiteral("run-time error %1: %2").arg(number).arg(description).toStdString())
    , Number(number)
    , Description(description)
{
}

void Raise(int number, const QString& description)
{
    throw RuntimeError(number, description.isEmpty() ? ErrorText(number) : description);
}

double RoundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode is to nearest, ties to even
}

int16_t CInt(double value)
{
    // -32768.5 rounds to the even -32768, so it still fits.
    return static_cast<int16_t>(checkedRange(value, -32768.0, 32767.0));
}

int16_t CInt(const QString& text)
{
    const auto v = parseNumber(text);
    if (!v)
        Raise(ErrTypeMismatch);
    return CInt(*v);
}

int32_t CLng(double value)
{
    return static_cast<int32_t>(checkedRange(value, -2147483648.0, 2147483647.0));
}

int32_t CLng(const QString& text)
{
    const auto v = parseNumber(text);
    if (!v)
        Raise(ErrTypeMismatch);
    return CLng(*v);
}

uint8_t CByte(double value)
{
    // -0.4 rounds to -0, which passes the lower bound and gives 0.
    return static_cast<uint8_t>(checkedRange(value, 0.0, 255.0));
}

double CDbl(const QString& text)
{
    const auto v = parseNumber(text);
    if (!v)
        Raise(ErrTypeMismatch);
    return *v;
}

bool IsNumeric(const QString& text)
{
    // This uses the same parser as CDbl, so it is true exactly when CDbl would not raise.
    return parseNumber(text).has_value();
}

double Val(const QString& text)
{
    // Blanks, tabs and line feeds are skipped wherever they stand.
    QString s;
    s.reserve(text.size());
    // Blanks are dropped before reading, so "1 2 3" reads as 123.
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s.append(c);

    // Reading stops at the first character that is not a digit of the base, or after 16 digits;
    // "&H" with no digits gives 0.
    if (s.size() >= 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
        const bool hex = s[1] == u'H' || s[1] == u'h';
        int i = 2;
        qulonglong v = 0;
        while (i < s.size() && i < 2 + 16) {
            const int d = hex ? QString(s[i]).toInt(nullptr, 16) : s[i].digitValue();
            const bool isDigit = hex ? (s[i].isDigit() || QStringLiteral("abcdefABCDEF").contains(s[i]))
                                     : (s[i] >= u'0' && s[i] <= u'7');
            if (!isDigit)
                break;
            v = v * (hex ? 16 : 8) + static_cast<qulonglong>(d);
            ++i;
        }
        // The same 16-bit sign rule as parseNumber applies, so "&HFFFF" gives -1.
        if (v <= 0xFFFF)
            return static_cast<int16_t>(v);
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    }

    // The number text is built from an optional sign, digits and a fraction. For example, "-.5x"
    // yields "-.5", which is -0.5.
    int i = 0;
    QString num;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        num.append(s[i++]);
    bool digits = false;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
        num.append(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        num.append(s[i++]);
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            num.append(s[i++]);
            digits = true;
        }
    }
    // A sign or point with no digits, such as "+.", gives 0.
    if (!digits)
        return 0.0;
    // An exponent is kept only when it has digits: "2e" gives 2, and "2D3" gives 2000.
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp.append(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
            exp.append(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            num.append(exp);
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    // An exponent too large for a double, such as "1e999", gives 0 here rather than raising.
    return ok && std::isfinite(v) ? v : 0.0;
}

void SetEndProgramAction(std::function<void(int)> action)
{
    endAction() = std::move(action);
}

void EndProgram(int exitCode)
{
    // A replacement action can throw (ProgramEnded) so that this function never reaches the exit.
    if (endAction())
        endAction()(exitCode);
    // _Exit runs no destructors and does no flushing, so C stdio buffers are flushed here first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace mj
