# What a vendor's setup shows of its product before it runs, read the way Windows reads it: the
# "Zorbit" setup made by "wpak setup" with the vendor's icon, version information and
# "--sign" (osslsigncode and a certificate made for the test) on the Windows build's stub. The
# probe reads both programs' version fields through GetFileVersionInfoW/VerQueryValueW and
# loads their icon at each size; osslsigncode verifies the setup and the uninstaller it
# installs; the signed setup installs quietly, the software list's icon is the configured one,
# and its uninstaller removes everything.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/builder_app.sh"
E2E_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
readonly IDN_DEST='C:\Apps\Zorbit Signed'
readonly IDN_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorbit Works/Zorbit Signed'  # the derived id

# The product, an icon of three sizes (16 and 32 pixel bitmaps, a 256 pixel PNG), a key and
# certificate, and the signed setup.
idn_build() {
  local dir=$E2E_RUN/identity
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$dir/stub" || e2e_fail "cannot unpack the stub's archive"
  cp "$dir/stub/files/Wendrix.exe" "$dir/product/zorbit.exe" && echo "Zorbit" >"$dir/product/readme.txt"
  python3 - "$dir/zorbit.ico" <<'PY'
import struct, sys, zlib
def bmp(w):
    return struct.pack('<IiiHHIIiiII', 40, w, 2 * w, 1, 32, 0, 0, 0, 0, 0, 0) + b'\x10\x80\xf0\xff' * w * w + b'\0' * (4 * w)
def png(w):
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    raw = b''.join(b'\0' + b'\x20\x40\xc0\xff' * w for _ in range(w))
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, w, 8, 6, 0, 0, 0)) + \
        chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
images = [(16, bmp(16)), (32, bmp(32)), (0, png(256))]
entries, data = b'', b''
for w, b in images:
    entries += struct.pack('<BBBBHHII', w, w, 0, 0, 1, 32, len(b), 6 + 16 * len(images) + len(data))
    data += b
open(sys.argv[1], 'wb').write(struct.pack('<HHH', 0, 1, len(images)) + entries + data)
PY
  printf '[Setup]\r\nProgramName=Zorbit Signed\r\nProgramVersion=3.1.4\r\nPublisher=Zorbit Works\r\nCopyright=(c) 2026 Zorbit Works\r\nExeName=zorbit.exe\r\nSetupIconFile=zorbit.ico\r\nUninstallDisplayIcon={app}\\readme.txt\r\n' \
    >"$dir/zorbit.ini"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Zorbit Test Signing" \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" >/dev/null 2>&1 || e2e_fail "openssl cannot make a certificate"
  "$E2E_WPAK" setup -c "$dir/zorbit.ini" -o "$dir/Zorbit-Setup.exe" --stub "$E2E_SETUP_EXE" \
    --sign "osslsigncode sign -certs '$dir/cert.pem' -key '$dir/key.pem' -n Zorbit -in {in} -out {out}" \
    "$dir/product" >&2 || e2e_fail "wpak setup --sign failed"
  builder_unpack_setup "$dir/Zorbit-Setup.exe" "$E2E_WPAK" "$dir/built" || e2e_fail "cannot unpack the signed setup"
}

idn_verify() {  # file
  osslsigncode verify -CAfile "$E2E_RUN/identity/cert.pem" -in "$1" >"$E2E_RUN/identity/verify.out" 2>&1 &&
    grep -q 'Signature verification: ok' "$E2E_RUN/identity/verify.out" ||
    e2e_fail "$(basename "$1") does not verify: $(tail -3 "$E2E_RUN/identity/verify.out" | tr '\n' ' ')"
}

# What the probe reads of a file through Windows' own functions must hold each expected line.
idn_expect_identity() {  # file line...
  local file=$1 seen
  seen=$(e2e_wine_env timeout 60 "$E2E_WINE" "$E2E_TOOLS/probe.exe" identity "Z:${file//\//\\}" 2>/dev/null | tr -d '\r')
  shift
  local line
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$seen" || e2e_fail "$(basename "$file"): Windows reads no '$line' but: $(tr '\n' '|' <<<"$seen")"
  done
}

# The prefix's files but the uninstallers that moved into the temporary folder to be deleted at
# the next restart (this test's and earlier ones').
idn_listing() { unw_listing | grep -Ev '^\./users/[^/]+/Temp/unw[0-9a-fA-F]+\.tmp$'; }

test_identity_signed_setup() {
  local dir=$E2E_RUN/identity
  idn_build
  idn_verify "$dir/Zorbit-Setup.exe"
  idn_verify "$dir/built/files/Uninstall Zorbit Signed.exe"
  idn_expect_identity "$dir/Zorbit-Setup.exe" 'fixed=3.1.4.0 3.1.4.0' 'version.ProductName=Zorbit Signed' \
    'version.ProductVersion=3.1.4' 'version.FileVersion=3.1.4' 'version.CompanyName=Zorbit Works' \
    'version.FileDescription=Zorbit Signed Setup' 'version.LegalCopyright=(c) 2026 Zorbit Works' \
    'version.OriginalFilename=Zorbit-Setup.exe' 'icon.16=16x16' 'icon.32=32x32' 'icon.256=256x256'
  idn_expect_identity "$dir/built/files/Uninstall Zorbit Signed.exe" 'version.ProductName=Zorbit Signed' \
    'version.FileDescription=Zorbit Signed Uninstaller' 'version.OriginalFilename=Uninstall Zorbit Signed.exe' \
    'icon.16=16x16' 'icon.32=32x32'

  # The signed setup installs, its uninstaller is the signed one, and it removes everything.
  unw_wine reg delete "$IDN_KEY" /f >/dev/null 2>&1
  rm -rf "$(unix_of "$IDN_DEST")"
  # The parent folder stays as the other tests leave it: only the destination is the product's.
  mkdir -p "$(unix_of 'C:\Apps')"
  idn_listing >"$E2E_RUN/identity/before.files"
  e2e_start_app "$dir/install.out" "$dir/Zorbit-Setup.exe" /S "/D=$IDN_DEST"
  e2e_wait_app_exit 120 || e2e_fail "the signed setup did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the signed setup ended with $E2E_APP_STATUS: $(tail -3 "$dir/install.out")"
  local dest
  dest=$(unix_of "$IDN_DEST")
  cmp -s "$dest/Uninstall Zorbit Signed.exe" "$dir/built/files/Uninstall Zorbit Signed.exe" ||
    e2e_fail "the installed uninstaller is not the signed one"
  idn_verify "$dest/Uninstall Zorbit Signed.exe"
  unw_wine reg query "$IDN_KEY" /v DisplayIcon 2>/dev/null | tr -d '\r' | grep -qF "$IDN_DEST\\readme.txt" ||
    e2e_fail "DisplayIcon: $(unw_wine reg query "$IDN_KEY" /v DisplayIcon 2>&1 | tr -d '\r' | tr '\n' ' ')"
  e2e_start_app "$dir/remove.out" "$dest/Uninstall Zorbit Signed.exe" /S "$IDN_DEST\\install.log"
  e2e_wait_app_exit 120 || e2e_fail "the uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with $E2E_APP_STATUS: $(tr -d '\r' <"$dir/remove.out" | tail -3)"
  [ ! -e "$dest" ] || e2e_fail "the destination is left: $(ls -A "$dest" | tr '\n' ' ')"
  ! unw_wine reg query "$IDN_KEY" >/dev/null 2>&1 || e2e_fail "the uninstall entry is left"
  idn_listing | diff "$E2E_RUN/identity/before.files" - >&2 ||
    e2e_fail "files differ after the removal"
}
E2E_TESTS+=(identity_signed_setup)
