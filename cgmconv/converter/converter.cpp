// mfconv: start-up, band layout, the element loop and the band cycle.
#include "cgmconv/converter/converter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cgmconv/converter/cgm_reader.h"
#include "cgmconv/converter/config.h"
#include "cgmconv/converter/geometry.h"
#include "cgmconv/converter/interpreter.h"
#include "cgmconv/converter/rasteriser.h"
#include "cgmconv/converter/state.h"
#include "cgmconv/converter/stroked_fonts.h"
#include "cgmconv/converter/stroked_text.h"
#include "cgmconv/converter/tiff_writer.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"
#include "platform/dos/stream.h"
#include "platform/dos/user_files.h"

namespace mfconv {

RunStatus gRun;
BandLayout gBand;
std::vector<std::uint8_t> gImage;

void warn(std::uint16_t bit) {
  gRun.statusWord |= bit;
  ++gRun.warningCount;
  // Bands after the first read the same elements again: their warnings are not counted twice.
  if (gBand.currentBand != 0) return;
  auto& elements = gRun.warnedElements;
  auto entry = std::find_if(elements.begin(), elements.end(), [](const WarnedElement& e) {
    return e.elementClass == gElement.elementClass && e.id == gElement.id;
  });
  if (entry == elements.end()) entry = elements.insert(elements.end(), {gElement.elementClass, gElement.id, 0, 0});
  entry->bits |= bit;
  ++entry->count;
}

namespace {

constexpr const char* kUsage = "Syntax is: mfconv [/config] source [output]";
constexpr int kMaxBandRows = 3000;

std::FILE* gOutput = nullptr;
bool gWriteFailed = false;
std::vector<std::uint8_t> gColumn;

// A path split as the messages need it: everything before the name, the name, and its extension.
struct SplitPath {
  std::string folder, name, extension;
};

SplitPath splitPath(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\:");
  SplitPath split;
  split.folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  const std::string rest = cut == std::string::npos ? path : path.substr(cut + 1);
  const std::size_t dot = rest.find_last_of('.');
  split.name = dot == std::string::npos ? rest : rest.substr(0, dot);
  split.extension = dot == std::string::npos ? "" : rest.substr(dot);
  return split;
}

// The DOS path of a path from the command line, a host path's folder mapped to a drive of its own when
// no drive holds it; "" after printing why a path is refused (a name that does not fit 8.3, no folder).
std::string dosPathFor(const std::string& path) {
  const dos::ArgumentPath argument = dos::fileArgument(path);
  if (!argument.problem.empty()) std::printf(" %s\n", argument.problem.c_str());
  return argument.dosPath;
}

bool hostFileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool hasConfigExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".CFG";
}

// "/" names the configuration file; on this system a leading "/" is also an absolute path. The first
// argument is the switch with three arguments, when it ends in ".CFG", or when it names no existing
// source file (as given or with ".cgm"); otherwise it is the source.
bool isConfigSwitch(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty() || args[0][0] != '/') return false;
  if (args.size() >= 3 || hasConfigExtension(args[0])) return true;
  return !hostFileExists(args[0]) && !hostFileExists(args[0] + ".cgm");
}

// The configuration path of the switch: the text after the "/", or the argument as a whole when that is
// an absolute host path of an existing file and the text after the "/" is not.
std::string configPathOf(const std::string& argument) {
  const std::string rest = argument.substr(1);
  return !hostFileExists(rest) && hostFileExists(argument) ? argument : rest;
}

// What the warning bits of an element say was wrong with it.
std::string warningReasons(std::uint16_t bits) {
  static constexpr struct {
    std::uint16_t bit;
    const char* text;
  } kReasons[] = {{kUnknownElement, "unknown element"},      {kUnsupportedElement, "not supported"},
                  {kBadValue, "values out of range"},        {kShortParameters, "too few values"},
                  {kOutOfSequence, "out of order"},          {kGeometryFailed, "no picture geometry"},
                  {kOutOfMemory, "out of memory"}};
  std::string text;
  for (const auto& r : kReasons) {
    if ((bits & r.bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += r.text;
  }
  return text;
}

// Names each element that was not converted, one line each, on the console and, when the front end asks
// for it (IK_MFCONV_REPORT names a file), in that file: "class C id I: reasons (N times)".
void reportWarnedElements() {
  const char* reportPath = std::getenv("IK_MFCONV_REPORT");
  std::FILE* report = reportPath != nullptr && reportPath[0] != 0 ? std::fopen(reportPath, "w") : nullptr;
  for (const WarnedElement& e : gRun.warnedElements) {
    const std::string reasons = warningReasons(e.bits);
    std::printf("\n   Not converted: element class %d id %d: %s (%d time%s)", e.elementClass, e.id, reasons.c_str(),
                e.count, e.count == 1 ? "" : "s");
    if (report != nullptr)
      std::fprintf(report, "class %d id %d: %s (%d)\n", e.elementClass, e.id, reasons.c_str(), e.count);
  }
  if (report != nullptr) std::fclose(report);
}

void resetRun() {
  resetConfig();
  gRun = RunStatus{};
  gBand = BandLayout{};
  gTiff = ConverterTiff{};
  gTransform = DeviceTransform{};
  gMetafile = MetafileDescriptor{};
  gPicture = PictureDescriptor{};
  gAttr = AttributeState{};
  gPaint = RasterPaint{};
  gColourTable.clear();
  gImage.clear();
  gData.clear();
  gColumn.clear();
  gOutput = nullptr;
  gWriteFailed = false;
  clearRegisteredFonts();
  freeTextRuns();
  forgetPolylineReach();
}

int exitCode(bool configMissing) {
  const std::uint16_t s = gRun.statusWord;
  int code = 0;
  if (s & kOutOfMemory) code = kExitOutOfMemory;
  else if (configMissing) code = kExitConfigMissing;
  else if (s & kOutOfSequence) code = kExitOutOfSequence;
  else if (s & (kUnknownElement | kUnsupportedElement | kBadValue | kGeometryFailed)) code = kExitUnsupported;
  else if (s & kShortParameters) code = kExitShortParameters;
  return gRun.fatal ? code + kExitFatal : code;
}

// Rows per band from a byte budget: at most 3000 rows, a multiple of 32, and at least 32 so that a very
// wide image still gets a layout.
int rowsFromBudget(int budget, int bytesPerRow) {
  const int rows = std::min(budget / std::max(bytesPerRow, 1), kMaxBandRows) & ~31;
  return std::max(rows, 32);
}

void layoutBands() {
  const ConverterConfig& c = gConfig;
  BandLayout& b = gBand;
  if (c.rotate90 && c.imageLength > kMaxBandRows) gConfig.rotate90 = false;
  b.rotated = gConfig.rotate90;
  if (!b.rotated) {
    b.bytesPerRow = (c.imageWidth + 7) / 8;
    if (std::int32_t{b.bytesPerRow} * c.imageLength <= c.imageBufferSize && c.imageLength <= kMaxBandRows) {
      b.rowsPerBand = c.imageLength;
      b.bandCount = 1;
    } else {
      b.rowsPerBand = rowsFromBudget(c.imageBufferSize, b.bytesPerRow);
      b.bandCount = (c.imageLength + b.rowsPerBand - 1) / b.rowsPerBand;
    }
    b.xLimit = c.imageWidth;
    b.yLimit = b.rowsPerBand;
    b.outputWidth = c.imageWidth;
    b.outputLength = c.imageLength;
    return;
  }
  b.bytesPerRow = (c.imageWidth + 7) / 8;
  if (std::int32_t{b.bytesPerRow} * c.imageLength <= c.imageBufferSize) {
    b.rowsPerBand = c.imageWidth;
    b.bandCount = 1;
  } else {
    b.rowsPerBand = rowsFromBudget(c.imageBufferSize, (c.imageLength + 7) / 8);
    b.bandCount = (c.imageWidth + b.rowsPerBand - 1) / b.rowsPerBand;
    b.bytesPerRow = (b.rowsPerBand + 7) / 8;
  }
  b.xLimit = b.rowsPerBand;
  b.yLimit = c.imageLength;
  b.outputWidth = c.imageLength;
  b.outputLength = c.imageWidth;
}

bool writeBandStrip() {
  BandLayout& b = gBand;
  const long offset = std::ftell(gOutput);
  if (offset < 0) return false;
  std::uint32_t bytes = 0;
  if (!b.rotated) {
    for (int r = 0; r < b.rowsPerBand && b.rowsWritten < b.outputLength; ++r) {
      const std::span<const std::uint8_t> row(gImage.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(b.bytesPerRow),
                                              static_cast<std::size_t>(b.bytesPerRow));
      const std::vector<std::uint8_t> packed = packBitsRow(row);
      if (std::fwrite(packed.data(), 1, packed.size(), gOutput) != packed.size()) return false;
      bytes += static_cast<std::uint32_t>(packed.size());
      ++b.rowsWritten;
    }
  } else {
    for (int c = b.rowsPerBand - 1; c >= 0 && b.rowsWritten < b.outputLength; --c) {
      extractColumn(c, gConfig.imageLength, gColumn);
      const std::vector<std::uint8_t> packed = packBitsRow(gColumn);
      if (std::fwrite(packed.data(), 1, packed.size(), gOutput) != packed.size()) return false;
      bytes += static_cast<std::uint32_t>(packed.size());
      ++b.rowsWritten;
    }
  }
  gTiff.stripOffsets.push_back(static_cast<std::uint32_t>(offset));
  gTiff.stripByteCounts.push_back(bytes);
  return !std::ferror(gOutput);
}

void setBandWindow() {
  gWindow = BandWindow{0, gBand.xLimit, 0, gBand.yLimit};
}

// Opens the output's temporary file in the output's folder.
std::FILE* createTemporaryOutput(const std::string& outputDos, std::string& temporaryDos) {
  const std::size_t cut = outputDos.find_last_of('\\');
  const std::string folder = cut == std::string::npos ? "" : outputDos.substr(0, cut + 1);
  int handle = -1;
  if (dos::checkUserFile(outputDos) == dos::kAccessDenied ||
      dos::createUniqueFile(folder, "$$$", handle, temporaryDos) != dos::kNoError)
    return nullptr;
  dos::closeFile(handle);
  std::FILE* file = dos::openStream(temporaryDos, "w+b");
  if (!file) dos::deleteFile(temporaryDos);
  return file;
}

struct Run {
  // The streams' buffers of the configured sizes; they outlive the streams, closed below.
  std::unique_ptr<char[]> sourceBuffer, outputBuffer;
  std::FILE* source = nullptr;
  std::string temporary;
  ~Run() {
    if (source) std::fclose(source);
    if (gOutput) std::fclose(gOutput);
    gOutput = nullptr;
    if (!temporary.empty()) dos::deleteFile(temporary);
  }
};

int convert(const std::vector<std::string>& args, bool configMissing) {
  Run run;
  // The source.
  std::string sourcePath = args[0];
  SplitPath source = splitPath(sourcePath);
  if (source.extension.empty()) {
    source.extension = ".cgm";
    sourcePath += ".cgm";
  }
  const std::string sourceDos = dosPathFor(sourcePath);
  if (!sourceDos.empty()) run.source = dos::openStream(sourceDos, "rb");
  if (!run.source) {
    std::printf(" Source File %s%s Not Found\n", source.name.c_str(), source.extension.c_str());
    return kExitNoSource;
  }
  run.sourceBuffer.reset(new (std::nothrow) char[static_cast<std::size_t>(gConfig.inputBufferSize)]);
  if (!run.sourceBuffer ||
      std::setvbuf(run.source, run.sourceBuffer.get(), _IOFBF, static_cast<std::size_t>(gConfig.inputBufferSize)) != 0) {
    std::printf("Out of Memory, Aborting\n");
    return kExitNoBuffer;
  }
  attachSource(run.source);
  gRun = RunStatus{};
  readElementHeader();
  if (gElement.elementClass != 0 || gElement.id != 1) {
    std::printf("File %s%s not a CGM file\n", source.name.c_str(), source.extension.c_str());
    return kExitNotCgm;
  }

  // The output, written under a temporary name until it is finished.
  std::string outputPath;
  if (args.size() >= 2) {
    outputPath = args[1];
    if (splitPath(outputPath).extension.empty()) outputPath += ".tif";
  } else {
    outputPath = source.folder + source.name + ".tif";
  }
  const std::string outputDos = dosPathFor(outputPath);
  const bool sameAsSource = !outputDos.empty() && dos::resolvePath(outputDos).dosPath == dos::resolvePath(sourceDos).dosPath;
  if (!outputDos.empty() && !sameAsSource) gOutput = createTemporaryOutput(outputDos, run.temporary);
  if (!gOutput) {
    std::printf(" Output %s Cannot be Opened\n", outputPath.c_str());
    return kExitNoOutput;
  }
  run.outputBuffer.reset(new (std::nothrow) char[static_cast<std::size_t>(gConfig.outputBufferSize)]);
  if (!run.outputBuffer ||
      std::setvbuf(gOutput, run.outputBuffer.get(), _IOFBF, static_cast<std::size_t>(gConfig.outputBufferSize)) != 0) {
    std::printf("\n  Out of Memory, Aborting\n");
    return kExitNoBuffer;
  }

  doDelimiterElement();
  skipElement();
  gTransform.deviceWidth1 = gConfig.imageWidth - 1;
  gTransform.deviceLength1 = gConfig.imageLength - 1;
  gTransform.xResolution = gConfig.xResolution;
  gTransform.yResolution = gConfig.yResolution;

  layoutBands();
  gData.assign(static_cast<std::size_t>(gConfig.dataBufferWords / 2), Point{});
  const std::size_t rasterRows = static_cast<std::size_t>(gBand.rotated ? gConfig.imageLength : gBand.rowsPerBand);
  gImage.assign(static_cast<std::size_t>(gBand.bytesPerRow) * rasterRows, 0xFF);
  if (!allocScanBuffer()) {
    std::printf("\n  Out of Memory, Aborting\n");
    return kExitNoBuffer;
  }
  if (gBand.rotated) gColumn.assign(static_cast<std::size_t>((gConfig.imageLength + 7) / 8), 0);

  gTiff.imageWidth = static_cast<std::uint32_t>(gBand.outputWidth);
  gTiff.imageLength = static_cast<std::uint32_t>(gBand.outputLength);
  gTiff.rowsPerStrip = static_cast<std::uint32_t>(gBand.rowsPerBand);
  gTiff.xResolution = static_cast<std::uint32_t>(gBand.rotated ? gConfig.yResolution : gConfig.xResolution);
  gTiff.yResolution = static_cast<std::uint32_t>(gBand.rotated ? gConfig.xResolution : gConfig.yResolution);
  gTiff.resolutionUnit = static_cast<std::uint16_t>(gConfig.resolutionUnit);
  if (!writeTiffHeader(gOutput)) gWriteFailed = true;
  setBandWindow();

  if (registerStrokedFont(strokeFontTriplex(), 30) != 0 || registerStrokedFont(strokeFontTriplexScript(), 30) != 0 ||
      registerStrokedFont(strokeFontSimplex(), 28) != 0) {
    std::printf("\n  Error Registering Fonts, Aborting\n");
    return kExitNoFonts;
  }

  std::printf("\n   %d Strips In TIFF File, Completed %2d", gBand.bandCount, 0);
  initCharTranslation();
  readElementHeader();
  while (!gRun.done && !gRun.fatal && !gWriteFailed && !sourceEnded()) {
    switch (gElement.elementClass) {
      case 0: doDelimiterElement(); break;
      case 1: doMetafileDescriptorElement(); break;
      case 2:
      case 3: doPictureDescriptorElement(); break;
      case 4: doPrimitiveElement(); break;
      case 5: doAttributeElement(); break;
      case 6:
      case 7: doEscapeElement(); break;
      default: warn(kUnknownElement); break;
    }
    if (gRun.done) break;
    if (skipElement() == 0) gRun.done = true;
    if (!gRun.done) readElementHeader();
  }
  std::printf("\n");

  // A picture that did not reach its last band leaves no TIFF: the metafile ended too early, a fatal
  // run that needs no warning of its own (exit code 128).
  if (!gRun.pictureFinished && !gWriteFailed) gRun.fatal = true;
  bool written = gRun.pictureFinished && !gWriteFailed;
  if (written) written = std::fclose(gOutput) == 0;
  else std::fclose(gOutput);
  gOutput = nullptr;
  if (written && dos::installUserFile(run.temporary, outputDos) == dos::kNoError) run.temporary.clear();
  else if (gRun.pictureFinished || gWriteFailed) gWriteFailed = true;

  if (gRun.fatal) std::printf("\n   Fatal Parser Error");
  if (gRun.warningCount > 0) {
    std::printf("\n   %d Warning(s), Status Word %X", gRun.warningCount, gRun.statusWord);
    reportWarnedElements();
  }
  if (gRun.fatal || gRun.warningCount > 0) std::printf("\n");
  if (gWriteFailed) {
    std::printf("\n Output %s Cannot be Written\n", outputPath.c_str());
    return kExitNoOutput;
  }
  return exitCode(configMissing);
}

}  // namespace

void setupPictureGeometry() {
  if (gConfig.forceExtent) gPicture.vdcExtent = gConfig.forcedExtent;
  const auto& e = gPicture.vdcExtent;
  if (!setupPictureScaling(e[0], e[1], e[2], e[3])) {
    warn(kBadValue);
    gPicture.vdcExtent = PictureDescriptor{}.vdcExtent;
    setupPictureScaling(0, 0, 32767, 32767);
  }
  if (gBand.rotated) gTransform.xOffset -= gBand.outputLength - gBand.rowsPerBand;
}

void endPictureBand() {
  if (!writeBandStrip()) {
    gWriteFailed = true;
    gRun.done = true;
    return;
  }
  BandLayout& b = gBand;
  if (b.currentBand == 0) b.savedWarnings = gRun.warningCount;
  ++b.currentBand;
  std::printf("\b\b%2d", b.currentBand);
  if (b.rowsWritten < b.outputLength) {
    if (b.rotated) gTransform.xOffset += b.rowsPerBand;
    else gTransform.yOffset -= b.rowsPerBand;
    returnToPictureBody();
    gRun.parseState = kInPictureDescriptor;
    doDelimiterElement();
    return;
  }
  gRun.done = true;
  gRun.parseState = kAfterPicture;
  gRun.warningCount = b.savedWarnings;
  if (!finishTiff(gOutput)) {
    gWriteFailed = true;
    return;
  }
  gRun.pictureFinished = true;
}

int mfconvMain(int argc, char** argv) {
  resetRun();
  dos::initDrives();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string configPath = "mfconv.cfg";
  if (isConfigSwitch(args)) {
    configPath = configPathOf(args[0]);
    args.erase(args.begin());
  }
  const std::string configDos = dosPathFor(configPath);
  const std::uint32_t result = configDos.empty() ? kConfigNotFound : readConfigFile("P:\\", configDos);
  bool configMissing = false;
  if (result == kConfigNotFound) {
    std::printf("\n Config File Not Found, Using Default Parameters\n");
    configMissing = true;
  } else if (result != 0) {
    const unsigned code = result >> 16;
    std::printf("\n Config Syntax Error: Line %u, Error Code %X\n", result & 0xFFFF, code);
    std::fflush(stdout);
    return kExitConfigError + static_cast<int>(code >> 8);
  }
  if (args.empty()) {
    std::printf(" %s\n\n", kUsage);
    std::fflush(stdout);
    return kExitUsage;
  }
  const int code = convert(args, configMissing);
  std::fflush(stdout);
  return code;
}

}  // namespace mfconv
