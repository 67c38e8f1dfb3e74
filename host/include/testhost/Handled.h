// Base of every object the plug-in holds by an OFX handle. The tag lets the host
// refuse a stale or foreign handle with kOfxStatErrBadHandle instead of
// following it, which makes mistakes on the plug-in side show up as statuses.
#pragma once

namespace testhost {

template <typename Object, unsigned Tag>
class Handled {
 public:
  template <typename Handle>
  static Object* fromHandle(Handle handle) {
    auto* object = reinterpret_cast<Object*>(handle);
    return object != nullptr && object->Handled::tag_ == Tag ? object : nullptr;
  }

 protected:
  template <typename Handle>
  Handle handleAs() {
    return reinterpret_cast<Handle>(static_cast<Object*>(this));
  }

  Handled() = default;
  Handled(const Handled&) {}
  Handled& operator=(const Handled&) { return *this; }
  ~Handled() { tag_ = 0; }

 private:
  unsigned tag_ = Tag;
};

}  // namespace testhost
