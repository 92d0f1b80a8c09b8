#pragma once
// Users' passwords and wallet PINs are kept as salted hashes (Argon2id through
// libsodium). A value stored before hashing was introduced is plain text: it
// still matches once, and the caller then stores the hash instead.
#include <QString>

namespace passwords {

// A new salted hash of the secret.
QString hash(const QString& secret);
// True when the value is one of our hashes (not a plain-text leftover).
bool isHash(const QString& stored);
// Does the secret match what is stored? *needsRehash is set when it matched a
// plain-text value that should now be replaced by hash(secret).
bool verify(const QString& secret, const QString& stored, bool* needsRehash = nullptr);

}  // namespace passwords
