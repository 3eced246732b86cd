// One command rendering at a time in the process.
//
// Rendering goes through process-wide state of the command-line library (its output
// string, TLV variables and debug flags), so two renderings on two threads would write
// over each other. Each rendering operation takes the turn first; an operation entered
// while another thread holds it is refused with ACFG_E_BUSY and one line on the error
// stream, before it has touched anything. Operations nested on the thread that holds the
// turn (a slot operation rendering through acfg_process_tlv_handle) go on under it.
#ifndef ACFG_SRC_RENDER_TURN_H
#define ACFG_SRC_RENDER_TURN_H

namespace acfg {

class RenderTurn {
 public:
  // Takes the turn for operation, the exported operation being run (its caller's name by
  // default).
  explicit RenderTurn(const char *operation = __builtin_FUNCTION());
  ~RenderTurn();
  RenderTurn(const RenderTurn &) = delete;
  RenderTurn &operator=(const RenderTurn &) = delete;

  // True when another thread holds the turn: the operation must return ACFG_E_BUSY.
  bool refused() const { return refused_; }

 private:
  bool taken_ = false;
  bool refused_ = false;
};

}  // namespace acfg

#endif
