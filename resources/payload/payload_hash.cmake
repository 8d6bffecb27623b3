# Writes the SHA-256 of the product's archive as 64 hex digits (no line end): the setup
# carries it as its resource WPAK HASH and checks its payload against it before installing.
# cmake -DARCHIVE=<product.wpk> -DOUTPUT=<product.sha256> -P payload_hash.cmake
file(SHA256 "${ARCHIVE}" hash)
file(WRITE "${OUTPUT}" "${hash}")
