# Starts the private services the tests talk to, and stops them on exit:
# a D-Bus session bus (with the build's service files), a PulseAudio server
# with a null sink, an X server for tests that need real windows, and a
# headless Wayland compositor for the program as a Wayland client.
listra_services_dir=""
listra_service_pids=()

listra_stop_services() {
  local pid
  for pid in "${listra_service_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${listra_service_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  listra_service_pids=()
  [[ -n "$listra_services_dir" ]] && rm -rf "$listra_services_dir"
  listra_services_dir=""
}

# Waits up to 5 s for a service's socket; without it, says so with the service's log.
#   listra_wait_for_socket SOCKET NAME LOG
listra_wait_for_socket() {
  local i
  for i in $(seq 100); do
    [[ -S "$1" ]] && return 0
    sleep 0.05
  done
  echo "scripts: $2 did not start; see $3" >&2
  cat "$3" >&2
  return 1
}

listra_start_dbus() {
  local dir="$listra_services_dir/dbus"
  mkdir -p "$dir/services"
  # The build generates its service files here; the bus rereads the folder on change.
  local servicedir="$LISTRA_BUILD_DIR/dbus-services"
  mkdir -p "$servicedir"
  cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <servicedir>$servicedir</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --nofork --print-address=3 --config-file="$dir/bus.conf" 3>"$dir/address" >"$dir/log" 2>&1 &
  listra_service_pids+=($!)
  local i
  for i in $(seq 100); do
    [[ -s "$dir/address" ]] && break
    sleep 0.05
  done
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/address")
  export DBUS_SESSION_BUS_ADDRESS
  export LISTRA_TEST_DBUS=1
}

listra_start_pulse() {
  command -v pulseaudio >/dev/null 2>&1 || return 0
  local d="$listra_services_dir/pulse"
  mkdir -p "$d/runtime" "$d/home"
  chmod 700 "$d/runtime"
  cat >"$d/null.pa" <<PA
load-module module-null-sink sink_name=test_null sink_properties=device.description=TestNull
load-module module-native-protocol-unix socket=$d/native auth-anonymous=1
set-default-sink test_null
PA
  HOME=$d/home XDG_RUNTIME_DIR=$d/runtime XDG_CONFIG_HOME=$d/home/.config \
    pulseaudio -n -F "$d/null.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --log-target=stderr >"$d/pa.log" 2>&1 &
  listra_service_pids+=($!)
  listra_wait_for_socket "$d/native" PulseAudio "$d/pa.log" || return 1
  export PULSE_SERVER="unix:$d/native"
  export LISTRA_TEST_PULSE_SINK=test_null
  # An idle null sink stalls the first seconds of a new stream; keep it busy.
  parec --device=test_null.monitor --latency-msec=20 --raw >/dev/null 2>&1 &
  listra_service_pids+=($!)
}

listra_start_xvfb() {
  command -v Xvfb >/dev/null 2>&1 || return 0
  local display=":$((90 + RANDOM % 400))"
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$listra_services_dir/xvfb.log" 2>&1 &
  listra_service_pids+=($!)
  local i
  for i in $(seq 100); do
    [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break
    sleep 0.05
  done
  export LISTRA_TEST_DISPLAY="$display"
}

# weston's headless backend: no screen and no input, but windows map as on a desktop. Only the
# tests that ask for it use it (LISTRA_TEST_WAYLAND_DISPLAY, the socket's path); Qt elsewhere
# keeps to the X server or offscreen.
listra_start_weston() {
  command -v weston >/dev/null 2>&1 || return 0
  local dir="$listra_services_dir/weston"
  mkdir -p "$dir"
  chmod 700 "$dir"
  XDG_RUNTIME_DIR="$dir" weston --backend=headless-backend.so --socket=wayland-listra --idle-time=0 \
    >"$listra_services_dir/weston.log" 2>&1 &
  listra_service_pids+=($!)
  listra_wait_for_socket "$dir/wayland-listra" weston "$listra_services_dir/weston.log" || return 1
  export LISTRA_TEST_WAYLAND_DISPLAY="$dir/wayland-listra"
}

listra_start_services() {
  listra_services_dir=$(mktemp -d "${TMPDIR:-/tmp}/listra-services.XXXXXX")
  trap listra_stop_services EXIT
  listra_start_dbus
  listra_start_pulse
  listra_start_xvfb
  listra_start_weston
}
