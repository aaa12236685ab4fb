#!/bin/bash
# Makes the test code-signing keys in DIR (once): a test root, the vendor's
# signer under it, another signer under the same root, and the vendor's key
# certified by a second root that nobody trusts. vendor.pin is the pin of the
# vendor's signer (SHA-256 of its public key info, hexadecimal). These keys
# sign test programs only; the root is trusted only inside test Wine prefixes.
#   tools/codesign/make-test-keys.sh DIR
set -euo pipefail
dir=$1
[ -f "$dir/vendor.pin" ] && exit 0
# Made aside and moved in whole: two builds configured at once share the keys.
mkdir -p "$(dirname "$dir")"
work=$(mktemp -d "$dir.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
days=3650
cat > ext.cnf <<'CNF'
[root]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF
# Fixed serial numbers: signatures made with a fresh set of keys have the
# same size, so transcripts that show file sizes stay the same.
signer() {  # name key issuer subject serial
  [ -f "$2.key" ] || openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$2.key" 2>/dev/null
  openssl req -new -key "$2.key" -subj "$4" -out "$1.csr" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -set_serial "$5" -days $days \
    -extfile ext.cnf -extensions signer -out "$1.pem" 2>/dev/null
  rm -f "$1.csr"
}
openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days $days -set_serial 0x5601 \
  -subj "/CN=Vexo Test Root" -addext "basicConstraints=critical,CA:true" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout rogue-root.key -out rogue-root.pem -days $days -set_serial 0x5602 \
  -subj "/CN=Untrusted Test Root" -addext "basicConstraints=critical,CA:true" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
signer vendor vendor root "/CN=Vexo Test Vendor" 0x5611
signer other other root "/CN=Other Test Signer" 0x5612
# The vendor's own key, certified by the root nobody trusts: the pin matches,
# the chain does not.
signer rogue-vendor vendor rogue-root "/CN=Vexo Test Vendor" 0x5613
openssl x509 -in vendor.pem -pubkey -noout | openssl pkey -pubin -outform DER | sha256sum | cut -d' ' -f1 > vendor.pin.tmp
mv vendor.pin.tmp vendor.pin
rm -f ext.cnf
cd /
mv -T "$work" "$dir" 2>/dev/null || [ -f "$dir/vendor.pin" ]
