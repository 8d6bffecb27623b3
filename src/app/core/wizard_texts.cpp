/*
 * Builds the wizard's fixed English texts by setting configuration values into set phrases.
 */
#include "app/core/wizard_texts.h"

#include "shell/core/path_text.h"

namespace wendrix {

std::string SetupCaption(const std::string& captionName) { return captionName + " Setup"; }

std::string WelcomeText(const std::string& programName) {
  return "Welcome to the " + programName + " Setup program.  This program will install " + programName +
         " on your computer.";
}

std::string FinishText(const std::string& programName) {
  return programName + " has been successfully installed on your computer.  You can run it by double-clicking on its icon.";
}

std::string CreationQuestion(const std::string& directory) {
  // The double spaces and the space after the question mark belong to the text as shown.
  return "The directory: \r\r" + directory + "\r" + "\r" + " does not exist.  Do you want to create it ? ";
}

std::string BrowseInitialDir(const std::string& destination) { return ExtractFilePath(destination); }

}  // namespace wendrix
