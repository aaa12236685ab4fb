#!/bin/bash
# Makes the test code-signing keys in DIR (once): a test root, the vendor's
# signer under it, another signer under the same root, the vendor's key
# certified by a second root that nobody trusts, a time-stamp authority under
# the test root, and the vendor's key in certificates that a signature check
# must refuse (expired, no digitalSignature use, no code-signing use, a CA,
# not yet valid, under a chain that breaks a path length or a name
# constraint).
# vendor.pin is the pin of the vendor's signer (SHA-256 of its public key
# info, hexadecimal). These keys sign test programs only; the root is trusted
# only inside test Wine prefixes.
#   tools/codesign/make-test-keys.sh DIR
set -euo pipefail
dir=$1
# nc-vendor.pem is the newest file of the set: a set made before it existed is made anew.
[ -f "$dir/vendor.pin" ] && [ -f "$dir/nc-vendor.pem" ] && exit 0
# Made aside and moved in whole: two builds configured at once share the keys.
mkdir -p "$(dirname "$dir")"
work=$(mktemp -d "$dir.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# Fixed dates, so that signatures time-stamped in the past (2017, 2019) meet
# a chain that was valid then, and one signer that expired in 2018.
long_start=150101000000Z long_end=450101000000Z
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
[certsign_only]
basicConstraints = critical, CA:false
keyUsage = critical, keyCertSign
extendedKeyUsage = codeSigning
[no_code_signing]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = emailProtection
[ca_signer]
basicConstraints = critical, CA:true
keyUsage = critical, digitalSignature, keyCertSign
extendedKeyUsage = codeSigning
[ca_flag_signer]
basicConstraints = critical, CA:true
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[certsign_too]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature, keyCertSign
extendedKeyUsage = codeSigning
[no_sub_ca]
basicConstraints = critical, CA:true, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
[sub_ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
[constrained_ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
nameConstraints = critical, permitted;DNS:elsewhere.example, permitted;dirName:elsewhere_dn
[elsewhere_dn]
O = Elsewhere
[named_signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectAltName = DNS:vendor.example
[tsa]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
CNF
cat > ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
CNF
key() { [ -f "$1.key" ] || openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1.key" 2>/dev/null; }
# Fixed serial numbers: signatures made with a fresh set of keys have the
# same size, so transcripts that show file sizes stay the same.
cert() {  # name key issuer subject serial extensions start end [-selfsign]
  key "$2"
  : > index.txt
  echo "$5" > serial
  openssl req -new -key "$2.key" -subj "$4" -out "$1.csr" 2>/dev/null
  openssl ca -batch -config ca.cnf -in "$1.csr" -cert "$3.pem" -keyfile "$3.key" -notext \
    -extfile ext.cnf -extensions "$6" -startdate "$7" -enddate "$8" ${9:-} -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" ./*.old index.txt.attr "$5.pem"
}
self_signed() {  # name subject serial
  key "$1"
  : > "$1.pem"  # the issuer of a self-signed certificate is the request's own key
  cert "$1" "$1" "$1" "$2" "$3" root $long_start $long_end -selfsign
}
self_signed root "/CN=Vexo Test Root" 5601
self_signed rogue-root "/CN=Untrusted Test Root" 5602
cert vendor vendor root "/CN=Vexo Test Vendor" 5611 signer $long_start $long_end
cert other other root "/CN=Other Test Signer" 5612 signer $long_start $long_end
# The vendor's own key, certified by the root nobody trusts: the pin matches,
# the chain does not.
cert rogue-vendor vendor rogue-root "/CN=Vexo Test Vendor" 5613 signer $long_start $long_end
# The vendor's key in certificates that must not make a program acceptable.
cert expired-vendor vendor root "/CN=Vexo Test Vendor" 5614 signer 160101000000Z 180101000000Z
cert certsign-vendor vendor root "/CN=Vexo Test Vendor" 5615 certsign_only $long_start $long_end
cert mail-vendor vendor root "/CN=Vexo Test Vendor" 5616 no_code_signing $long_start $long_end
# The vendor's key in certificates of a CA (the signer must be an end
# entity), and in one that is not valid before 2040.
cert ca-vendor vendor root "/CN=Vexo Test Vendor" 5617 ca_signer $long_start $long_end
cert ca-flag-vendor vendor root "/CN=Vexo Test Vendor" 5618 ca_flag_signer $long_start $long_end
cert certsign-too-vendor vendor root "/CN=Vexo Test Vendor" 5619 certsign_too $long_start $long_end
cert future-vendor vendor root "/CN=Vexo Test Vendor" 5621 signer 400101000000Z $long_end
# Chains the trusted root vouches for that break their own rules: a CA
# that may have no CA below it has one, and a CA limited to other names.
cert no-sub-ca no-sub-ca root "/CN=Vexo Test No-Sub CA" 5630 no_sub_ca $long_start $long_end
cert sub-ca sub-ca no-sub-ca "/CN=Vexo Test Sub CA" 5631 sub_ca $long_start $long_end
cert pathlen-vendor vendor sub-ca "/CN=Vexo Test Vendor" 5632 signer $long_start $long_end
cat pathlen-vendor.pem sub-ca.pem no-sub-ca.pem > pathlen-chain.pem
cert constrained-ca constrained-ca root "/CN=Vexo Test Constrained CA" 5633 constrained_ca $long_start $long_end
cert nc-vendor vendor constrained-ca "/CN=Vexo Test Vendor" 5634 named_signer $long_start $long_end
cat nc-vendor.pem constrained-ca.pem > nc-chain.pem
# The time-stamp authority of the signatures made with osslsigncode's own
# TSA (-TSA-certs/-TSA-key/-TSA-time): no network needed.
cert tsa tsa root "/CN=Vexo Test Time-Stamp Authority" 5620 tsa $long_start $long_end
cat tsa.pem root.pem > tsa-chain.pem
openssl x509 -in vendor.pem -pubkey -noout | openssl pkey -pubin -outform DER | sha256sum | cut -d' ' -f1 > vendor.pin.tmp
mv vendor.pin.tmp vendor.pin
rm -f ext.cnf ca.cnf index.txt serial ./*.old
cd /
# An older set in the way goes first (its pin is replaced with it).
if [ -d "$dir" ] && [ ! -f "$dir/nc-vendor.pem" ]; then rm -rf "$dir"; fi
mv -T "$work" "$dir" 2>/dev/null || [ -f "$dir/nc-vendor.pem" ]
