// What the winget manifest schema (1.6.0) requires of each value wpak manifest writes: lengths
// in characters and patterns, so that a value that does not fit is named instead of written
// into a manifest the schema rejects.
#pragma once
#include <string>
#include <string_view>

namespace wpak {

// Why value cannot be the manifest's field (PackageIdentifier, PackageVersion, Publisher,
// PackageName, License, ShortDescription, PublisherUrl, InstallerUrl, ProductCode), or "" when it
// can. A field not in the table raises std::invalid_argument.
std::string ManifestValueFault(std::string_view field, const std::string& value);

}  // namespace wpak
