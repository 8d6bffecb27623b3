#!/usr/bin/env bash
# wpak on setup programs: list, test and extract work on the archive a setup carries, list
# --config prints its configuration, and manifest writes a winget manifest that a YAML parser
# reads back with every required field, the file's hash and the stub's architecture.
# Usage: wpak_manifest_test.sh WPAK WORKDIR STUB
set -uo pipefail
export LC_ALL=C
WPAK=$1
STUB=$3
WORK=$2/manifest-$(basename "$STUB" .exe)
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

expect_status() {
  local want=$1 what=$2
  shift 3
  "$@" >"$WORK/cmd.out" 2>"$WORK/cmd.err"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    fail "$what: exit status $got, wanted $want; stderr: $(head -c 400 "$WORK/cmd.err")"
    return 1
  fi
  ok "$what (exit $got)"
}

expect_error_text() {
  if grep -qF -- "$1" "$WORK/cmd.err"; then ok "$2 says: $1"; else fail "$2: stderr lacks '$1': $(head -c 400 "$WORK/cmd.err")"; fi
}

case $(basename "$STUB") in *x64*) ARCH=x64 ;; *) ARCH=x86 ;; esac

rm -rf "$WORK" && mkdir -p "$WORK/product/docs"
head -c 30000 /dev/urandom >"$WORK/product/zorbit.exe"
echo "read me" >"$WORK/product/docs/readme.txt"
cat >"$WORK/zorbit.ini" <<'INI'
[Setup]
ProgramName = Zorbit
ProgramVersion = 1.1
Publisher = Zorbit Works
PublisherURL = https://zorbit.example/
ExeName = zorbit.exe
ReadmeFile = docs\readme.txt
INI
expect_status 0 "a setup of the product" -- "$WPAK" setup -c "$WORK/zorbit.ini" -o "$WORK/Zorbit-Setup.exe" \
  --stub "$STUB" --uninstaller "$STUB" "$WORK/product"

# The archive inside the setup program.
expect_status 0 "list reads the setup program" -- "$WPAK" list "$WORK/Zorbit-Setup.exe"
for name in 'zorbit.exe' 'docs\readme.txt' 'Uninstall Zorbit.exe'; do
  grep -qF " $name" "$WORK/cmd.out" && ok "listed: $name" || fail "not listed: $name ($(cat "$WORK/cmd.out"))"
done
expect_status 0 "test reads the setup program" -- "$WPAK" test "$WORK/Zorbit-Setup.exe"
expect_status 0 "extract reads the setup program" -- "$WPAK" extract -C "$WORK/out" "$WORK/Zorbit-Setup.exe"
# The uninstaller is the stub's program with the product's version information added.
cmp -s "$WORK/product/zorbit.exe" "$WORK/out/zorbit.exe" &&
  diff <(python3 "$(dirname "$0")/pe_resources.py" "$STUB" | grep -v '^#16 ') \
    <(python3 "$(dirname "$0")/pe_resources.py" "$WORK/out/Uninstall Zorbit.exe" | grep -v '^#16 ') >/dev/null &&
  ok "extracted files equal the product's and the uninstaller" || fail "extracted files differ: $(ls -R "$WORK/out")"
expect_status 0 "list --config" -- "$WPAK" list --config "$WORK/Zorbit-Setup.exe"
for line in 'ProgramName=Zorbit' 'ProgramVersion=1.1' 'Uninstaller=Uninstall Zorbit.exe' 'ProgramsFolder=Programs\Zorbit'; do
  tr -d '\r' <"$WORK/cmd.out" | grep -qxF -- "$line" && ok "configuration holds $line" || fail "configuration lacks $line"
done
expect_status 1 "list --config on an archive" -- "$WPAK" list --config "$WORK/out/docs/readme.txt"
head -c 2000 "$WORK/Zorbit-Setup.exe" >"$WORK/cut.exe"
expect_status 1 "list on a setup cut short" -- "$WPAK" list "$WORK/cut.exe"
expect_error_text "not a usable executable" "list on a setup cut short"

# The manifest, read back by a YAML parser.
expect_status 0 "manifest" -- "$WPAK" manifest "$WORK/Zorbit-Setup.exe" --url "https://dl.zorbit.example/Zorbit-Setup.exe" \
  -o "$WORK/manifest" --license "Proprietary" --description "Zorbit's viewer: maps & more"
python3 - "$WORK/manifest" "$WORK/Zorbit-Setup.exe" "$ARCH" <<'PY' || failures=$((failures + 1))
import hashlib, os, sys, yaml
folder, setup, arch = sys.argv[1:]
ident = "ZorbitWorks.Zorbit"
files = sorted(os.listdir(folder))
want = sorted([ident + ".yaml", ident + ".installer.yaml", ident + ".locale.en-US.yaml"])
assert files == want, files
load = lambda name: yaml.safe_load(open(os.path.join(folder, name), encoding="utf-8"))
version, installer, locale = load(ident + ".yaml"), load(ident + ".installer.yaml"), load(ident + ".locale.en-US.yaml")
for doc, kind in ((version, "version"), (installer, "installer"), (locale, "defaultLocale")):
    assert doc["PackageIdentifier"] == ident and doc["PackageVersion"] == "1.1", doc
    assert doc["ManifestType"] == kind and doc["ManifestVersion"] == "1.6.0", doc
assert version["DefaultLocale"] == "en-US"
assert locale["PackageLocale"] == "en-US" and locale["Publisher"] == "Zorbit Works"
assert locale["PackageName"] == "Zorbit" and locale["License"] == "Proprietary"
assert locale["ShortDescription"] == "Zorbit's viewer: maps & more", locale["ShortDescription"]
assert locale["PublisherUrl"] == "https://zorbit.example/"
assert installer["InstallerType"] == "exe" and installer["Scope"] == "machine"
assert installer["InstallerSwitches"] == {"Silent": "/S", "SilentWithProgress": "/SILENT",
                                          "InstallLocation": "/D=<INSTALLPATH>",
                                          "Log": '/LOG="<LOGPATH>"'}, installer["InstallerSwitches"]
# The derived id: Publisher, "/", ProgramName.
assert installer["ProductCode"] == "Zorbit Works/Zorbit" and installer["UpgradeBehavior"] == "install"
assert "FileExtensions" not in installer, installer["FileExtensions"]  # no [FileTypes]
assert installer["AppsAndFeaturesEntries"] == [{"DisplayName": "Zorbit", "Publisher": "Zorbit Works",
                                                "DisplayVersion": "1.1", "ProductCode": "Zorbit Works/Zorbit"}]
# The exit codes as the schema has them: non-zero integers, each once, responses of its list;
# a success code is a non-zero integer, and one that restarts is said to need the restart.
returns = installer["ExpectedReturnCodes"]
codes = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in returns}
assert len(codes) == len(returns) and all(set(c) == {"InstallerReturnCode", "ReturnResponse"} for c in returns), returns
assert codes == {1: "contactSupport", 2: "invalidParameter", 1618: "installInProgress",
                 3010: "rebootRequiredToFinish"}, codes
responses = {"packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse", "missingDependency",
             "diskFull", "insufficientMemory", "invalidParameter", "noNetwork", "contactSupport",
             "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser",
             "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported", "custom"}
assert all(type(c) is int and c != 0 and -2**31 <= c < 2**32 for c in codes) and set(codes.values()) <= responses
success = installer["InstallerSuccessCodes"]
assert success == [3010] and all(type(c) is int and c != 0 for c in success), success
assert all(codes.get(c) == "rebootRequiredToFinish" for c in success)
# One installer per scope, the configured one first, each with its switch.
machine, user = installer["Installers"]
assert (machine["Scope"], machine["InstallerSwitches"]) == ("machine", {"Custom": "/ALLUSERS"}), machine
assert (user["Scope"], user["InstallerSwitches"]) == ("user", {"Custom": "/CURRENTUSER"}), user
digest = hashlib.sha256(open(setup, "rb").read()).hexdigest()
for entry in (machine, user):
    assert entry["Architecture"] == arch, entry
    assert entry["InstallerUrl"] == "https://dl.zorbit.example/Zorbit-Setup.exe"
    assert str(entry["InstallerSha256"]).lower() == digest, (entry["InstallerSha256"], digest)
print("ok: the manifest parses with every required field, the hash and the architecture")
PY

# Values the manifest requires, named when missing or unusable.
manifest() { "$WPAK" manifest "$1" --url https://dl.example/z.exe -o "$WORK/m2" --license MIT "${@:2}"; }
expect_status 1 "no license" -- "$WPAK" manifest "$WORK/Zorbit-Setup.exe" --url https://dl.example/z.exe -o "$WORK/m2"
expect_error_text "License is required" "no license"
expect_status 1 "no url" -- "$WPAK" manifest "$WORK/Zorbit-Setup.exe" -o "$WORK/m2" --license MIT
expect_error_text "InstallerUrl is required" "no url"
expect_status 1 "an ftp url" -- "$WPAK" manifest "$WORK/Zorbit-Setup.exe" --url ftp://x/y -o "$WORK/m2" --license MIT
expect_error_text "InstallerUrl cannot be 'ftp://x/y'" "an ftp url"
expect_status 1 "a bad id" -- manifest "$WORK/Zorbit-Setup.exe" --id "Zorbit"
expect_error_text "PackageIdentifier cannot be 'Zorbit'" "a bad id"
for key in ProgramVersion Publisher; do
  grep -v "^$key" "$WORK/zorbit.ini" >"$WORK/no-$key.ini"
  expect_status 0 "a setup without $key" -- "$WPAK" setup -c "$WORK/no-$key.ini" -o "$WORK/no-$key.exe" \
    --stub "$STUB" --uninstaller "$STUB" "$WORK/product"
  expect_status 1 "manifest without $key" -- manifest "$WORK/no-$key.exe"
  expect_error_text "the setup's configuration gives no $key" "manifest without $key"
done
expect_status 1 "manifest of an archive" -- manifest "$WORK/out/docs/readme.txt"

# A setup for one user: its scope first, the machine's installer after it.
{ cat "$WORK/zorbit.ini"; echo "Scope=user"; } >"$WORK/user.ini"
expect_status 0 "a setup for one user" -- "$WPAK" setup -c "$WORK/user.ini" -o "$WORK/user.exe" \
  --stub "$STUB" --uninstaller "$STUB" "$WORK/product"
expect_status 0 "manifest for one user" -- "$WPAK" manifest "$WORK/user.exe" --url https://dl.example/z.exe \
  -o "$WORK/m3" --license MIT
python3 - "$WORK/m3/ZorbitWorks.Zorbit.installer.yaml" <<'PY' || failures=$((failures + 1))
import sys, yaml
installer = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
assert installer["Scope"] == "user", installer["Scope"]
scopes = [(e["Scope"], e["InstallerSwitches"]["Custom"]) for e in installer["Installers"]]
assert scopes == [("user", "/CURRENTUSER"), ("machine", "/ALLUSERS")], scopes
print("ok: a setup for one user names its scope first")
PY
# The file types the setup registers: winget's FileExtensions, lower case, without the dot.
{ cat "$WORK/zorbit.ini"; printf '[FileTypes]\n%s\n%s\n' \
  'Extension: .ZRB; ProgId: ZorbitWorks.Zorbit.Document; Command: """{app}\zorbit.exe"" ""%1"""' \
  'Extension: .zrb-tpl; ProgId: ZorbitWorks.Zorbit.Template; Command: """{app}\zorbit.exe"" /new ""%1"""'; } >"$WORK/types.ini"
expect_status 0 "a setup with file types" -- "$WPAK" setup -c "$WORK/types.ini" -o "$WORK/types.exe" \
  --stub "$STUB" --uninstaller "$STUB" "$WORK/product"
expect_status 0 "manifest with file types" -- "$WPAK" manifest "$WORK/types.exe" --url https://dl.example/z.exe \
  -o "$WORK/m4" --license MIT
python3 - "$WORK/m4/ZorbitWorks.Zorbit.installer.yaml" <<'PY' || failures=$((failures + 1))
import sys, yaml
installer = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
assert installer["FileExtensions"] == ["zrb", "zrb-tpl"], installer.get("FileExtensions")
print("ok: the file types are listed as FileExtensions")
PY
# A given AppId is the ProductCode.
{ cat "$WORK/zorbit.ini"; echo "AppId={5E3B7C1A-0D2F-4B8E-9A61-7C2D3E4F5A6B}"; } >"$WORK/appid.ini"
expect_status 0 "a setup with an AppId" -- "$WPAK" setup -c "$WORK/appid.ini" -o "$WORK/appid.exe" \
  --stub "$STUB" --uninstaller "$STUB" "$WORK/product"
expect_status 0 "manifest with an AppId" -- "$WPAK" manifest "$WORK/appid.exe" --url https://dl.example/z.exe \
  -o "$WORK/m-appid" --license MIT
python3 - "$WORK/m-appid/ZorbitWorks.Zorbit.installer.yaml" <<'PY' || failures=$((failures + 1))
import sys, yaml
installer = yaml.safe_load(open(sys.argv[1], encoding="utf-8"))
assert installer["ProductCode"] == "{5E3B7C1A-0D2F-4B8E-9A61-7C2D3E4F5A6B}", installer["ProductCode"]
assert installer["AppsAndFeaturesEntries"][0]["ProductCode"] == installer["ProductCode"]
print("ok: ProductCode is the AppId given")
PY
expect_status 2 "manifest without -o" -- "$WPAK" manifest "$WORK/Zorbit-Setup.exe" --url https://x/y

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
