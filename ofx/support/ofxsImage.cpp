// Images and the clips that hand them out. Every stage addresses pixels through the bounds, row
// bytes and pixel type an image reports, so an image is checked before anyone reads it.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "ofxsImageEffect.h"
#include "ofxsSuites.h"

namespace OFX {

namespace {

int bytesPerComponent(BitDepthEnum depth) {
  switch (depth) {
    case eBitDepthUByte:
      return 1;
    case eBitDepthUShort:
    case eBitDepthHalf:
      return 2;
    case eBitDepthFloat:
      return 4;
    default:
      return 0;
  }
}

int componentCount(PixelComponentEnum components) {
  switch (components) {
    case ePixelComponentRGBA:
      return 4;
    case ePixelComponentRGB:
      return 3;
    case ePixelComponentAlpha:
      return 1;
    default:
      return 0;
  }
}

struct Refusal {
  OfxStatus status;
  std::string reason;
};

std::optional<Refusal> malformed(std::string reason) {
  return Refusal{kOfxStatErrValue, std::move(reason)};
}

// Rows must be long enough for their pixels and keep every component on its natural alignment;
// a negative row stride (rows stored top row first) and padding after each row are legal.
std::optional<Refusal> rowRefusal(const Image& image) {
  const OfxRectI& bounds = image.getBounds();
  if (bounds.x2 < bounds.x1 || bounds.y2 < bounds.y1) return malformed("its bounds are inverted");
  const int64_t rowLength = (int64_t{bounds.x2} - bounds.x1) * image.getBytesPerPixel();
  const int64_t rowBytes = image.getRowBytes();
  if (rowBytes == 0 || std::llabs(rowBytes) < rowLength)
    return malformed("row bytes " + std::to_string(rowBytes) + " do not hold a row of " +
                     std::to_string(rowLength) + " bytes");
  const int componentBytes = bytesPerComponent(image.getPixelDepth());
  if (rowBytes % componentBytes != 0 ||
      reinterpret_cast<uintptr_t>(image.getPixelData()) % componentBytes != 0)
    return malformed("its rows are not aligned to its " + std::to_string(componentBytes) +
                     "-byte components");
  return std::nullopt;
}

// Why the image cannot be addressed safely, if it cannot. A description that contradicts itself
// or its clip is an illegal value from the host; a consistent one of a pixel type without a known
// layout is merely one this layer does not support.
std::optional<Refusal> refusalOf(const Image& image, BitDepthEnum clipDepth,
                                 PixelComponentEnum clipComponents) {
  if (image.getPixelDepth() != clipDepth || image.getPixelComponents() != clipComponents)
    return malformed("its pixel depth or components differ from its clip's");
  if (image.getBytesPerPixel() == 0)
    return Refusal{kOfxStatErrUnsupported, "its pixel depth or components have no known layout"};
  if (!image.getPixelData()) return malformed("it has no pixel data");
  return rowRefusal(image);
}

}  // namespace

// ---- Image ---------------------------------------------------------------------------------

void Image::Releaser::operator()(OfxPropertySetStruct* handle) const {
  suites().imageEffect->clipReleaseImage(handle);
}

Image::Image(Handle handle) : handle_(std::move(handle)), props_(handle_.get()) {
  data_ = props_.propGetPointer(kOfxImagePropData);
  for (int i = 0; i < 4; ++i) (&bounds_.x1)[i] = props_.propGetInt(kOfxImagePropBounds, i);
  rowBytes_ = props_.propGetInt(kOfxImagePropRowBytes);
  depth_ = mapBitDepthStringToEnum(props_.propGetString(kOfxImageEffectPropPixelDepth));
  components_ = mapPixelComponentStringToEnum(props_.propGetString(kOfxImageEffectPropComponents));
  bytesPerPixel_ = bytesPerComponent(depth_) * componentCount(components_);
}

void* Image::getPixelAddress(int x, int y) const {
  if (bytesPerPixel_ == 0 || x < bounds_.x1 || x >= bounds_.x2 || y < bounds_.y1 || y >= bounds_.y2)
    return nullptr;
  char* row = static_cast<char*>(data_) + (static_cast<ptrdiff_t>(y) - bounds_.y1) * rowBytes_;
  return row + (static_cast<ptrdiff_t>(x) - bounds_.x1) * bytesPerPixel_;
}

// ---- Clip ----------------------------------------------------------------------------------

BitDepthEnum Clip::getPixelDepth() const {
  return mapBitDepthStringToEnum(props_.propGetString(kOfxImageEffectPropPixelDepth));
}

PixelComponentEnum Clip::getPixelComponents() const {
  return mapPixelComponentStringToEnum(props_.propGetString(kOfxImageEffectPropComponents));
}

std::unique_ptr<Image> Clip::fetchImage(double time) {
  OfxPropertySetHandle handle = nullptr;
  const OfxStatus status = suites().imageEffect->clipGetImage(handle_, time, nullptr, &handle);
  if (status == kOfxStatFailed) return nullptr;
  throwOnFailure(status);
  if (!handle) return nullptr;
  Image::Handle owned(handle);
  auto image = std::make_unique<Image>(std::move(owned));
  if (const std::optional<Refusal> refusal = refusalOf(*image, getPixelDepth(), getPixelComponents())) {
    Log::print("%s image refused: %s", name_.c_str(), refusal->reason.c_str());
    throw Exception::Suite(refusal->status, name_ + " image refused: " + refusal->reason);
  }
  return image;
}

}  // namespace OFX
