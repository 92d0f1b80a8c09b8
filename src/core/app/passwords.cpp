/*
 * Hashes and checks secrets in libsodium's Argon2id string format, starting the library once on
 * first use. verify accepts either a hash, recognised by its prefix, or a plain-text leftover, and
 * flags the leftover so the caller can store a hash instead.
 */
#include "app/passwords.h"

#include <sodium.h>

namespace passwords {

namespace {
bool ready() {
    // The static local runs sodium_init once. sodium_init returns 1 when the library is already
    // initialised, so ">= 0" accepts both 0 and 1.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
const char kPrefix[] = "$argon2id$";
}  // namespace

QString hash(const QString& secret) {
    if (!ready()) return {};
    const QByteArray pw = secret.toUtf8();
    // crypto_pwhash_STRBYTES leaves room for the NUL-terminated ASCII hash string.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), (unsigned long long)pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) { return stored.startsWith(QLatin1String(kPrefix)); }

bool verify(const QString& secret, const QString& stored, bool* needsRehash) {
    if (needsRehash) *needsRehash = false;
    if (isHash(stored)) {
        // A hash cannot be checked without the library, so the answer is no match.
        if (!ready()) return false;
        const QByteArray h = stored.toLatin1();
        const QByteArray pw = secret.toUtf8();
        return crypto_pwhash_str_verify(h.constData(), pw.constData(), (unsigned long long)pw.size()) == 0;
    }
    // A plain-text leftover compares as the trimmed text it was stored as.
    const bool match = stored.trimmed() == secret;
    if (match && needsRehash) *needsRehash = true;
    return match;
}

}  // namespace passwords
