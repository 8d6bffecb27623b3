# The second product that "wpak setup" makes a setup for, shared by the end-to-end tests and
# scripts/run-builder.sh: its configuration and files live in resources/sample-product/; its
# program and uninstaller are Wendrix's, taken from a built setup's archive under names of
# their own. Sourced after lib.sh; needs bash and python3.

BUILDER_SAMPLE=$E2E_REPO/resources/sample-product
BUILDER_CONFIG=$BUILDER_SAMPLE/product.ini

# builder_config_value KEY: the value product.ini gives KEY (blanks around it dropped).
builder_config_value() {
  awk -F'=' -v key="$1" '{ sub(/\r$/, "") } /^[ \t]*[;#]/ { next }
    { k = $1; gsub(/^[ \t]+|[ \t]+$/, "", k) }
    k == key { v = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit }' "$BUILDER_CONFIG"
}

# The product's id on the machine (its uninstall entry's key), by ProductId's rule
# (src/app/core/product_id.h): AppId, else Publisher "/" ProgramName, else ProgramName.
builder_product_id() {
  local id publisher
  id=$(builder_config_value AppId)
  publisher=$(builder_config_value Publisher | tr -s ' \t' ' ' | tr '\\' '/')
  [ -n "$id" ] || id=${publisher:+$publisher/}$(builder_config_value ProgramName)
  printf '%s\n' "$id"
}

# builder_unpack_setup SETUP WPAK DIR: DIR holds the setup's resources WPAK DATA (data.wpk) and
# WPAK SETUP (setup.ini) and, under files/, the archive's files as they expand.
builder_unpack_setup() {
  local setup=$1 wpak=$2 dir=$3
  rm -rf "$dir" && mkdir -p "$dir/files" || return 1
  python3 "$E2E_REPO/tests/wpak/pe_resources.py" "$setup" WPAK DATA "$dir/data.wpk" &&
    python3 "$E2E_REPO/tests/wpak/pe_resources.py" "$setup" WPAK SETUP "$dir/setup.ini" &&
    "$wpak" extract -C "$dir/files" "$dir/data.wpk" >/dev/null
}

# builder_stage_product STUB WPAK DIR: the product's folder as the vendor hands it to the
# builder: the sample's files, with acme.exe and unacme.exe from the stub's own archive.
builder_stage_product() {
  local stub=$1 wpak=$2 dir=$3 unpacked=$3.stub
  builder_unpack_setup "$stub" "$wpak" "$unpacked" || { echo "cannot unpack the archive of $stub" >&2; return 1; }
  rm -rf "$dir" && mkdir -p "$dir" && cp -R "$BUILDER_SAMPLE/files/." "$dir/" || return 1
  cp "$unpacked/files/Wendrix.exe" "$dir/$(builder_config_value ExeName)" &&
    cp "$unpacked/files/unwend.exe" "$dir/$(builder_config_value Uninstaller)" &&
    rm -rf "$unpacked"
}

# builder_archive_names SETUP WPAK: the names in the setup's archive, one a line, in its order.
builder_archive_names() {
  local dir
  dir=$(mktemp -d) || return 1
  python3 "$E2E_REPO/tests/wpak/pe_resources.py" "$1" WPAK DATA "$dir/data.wpk" &&
    "$2" list "$dir/data.wpk" >"$dir/list.txt"
  local status=$?
  # wpak list: a summary, a header whose last column is "Name", one row per file, a total.
  [ "$status" -ne 0 ] || awk '$1 == "Size" && $2 == "Packed" && !at { at = index($0, "Name"); next }
    at { if (n++) print previous; previous = substr($0, at) }
    END { exit !at }' "$dir/list.txt" || status=1
  rm -rf "$dir"
  return "$status"
}
