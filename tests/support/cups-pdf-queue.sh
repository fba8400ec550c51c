#!/usr/bin/env bash
# A CUPS server of the test's own with one PDF queue (cups-pdf) whose default
# paper is Letter, reached only through a socket in DIR; nothing of the
# machine's own printing is touched.
#   cups-pdf-queue.sh start DIR QUEUE   prints the socket's path; exit 77 with
#                                       the reason when no queue can be made
#   cups-pdf-queue.sh stop DIR          ends the server, removes what it made
# The queue writes its PDFs into DIR/out; the documents it was sent stay in
# DIR/spool (d*). cups-pdf reads its settings only
# from /etc/cups: the queue's own file there (cups-pdf-<DIR's name>.conf) goes
# with the server. Needs root (cupsd, and cups-pdf runs as root).
set -u
cmd=$1 dir=$2
id=$(basename "$dir")
conf=/etc/cups/cups-pdf-$id.conf
skip() { echo "$*"; exit 77; }

case $cmd in
start)
  queue=$3
  [ "$(id -u)" = 0 ] || skip "not root: cupsd and cups-pdf need root"
  [ -x /usr/sbin/cupsd ] || skip "cupsd missing (package cups)"
  [ -x /usr/lib/cups/backend/cups-pdf ] || skip "cups-pdf missing (package printer-driver-cups-pdf)"
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -f "$ppd" ] || skip "cups-pdf's PPD missing"
  getent group lp >/dev/null || skip "no group lp for the filters"
  [ -d /etc/cups ] || skip "no /etc/cups for cups-pdf's settings"
  mkdir -p "$dir"/etc/ppd "$dir"/spool/tmp "$dir"/cache "$dir"/state "$dir"/log "$dir"/out || skip "cannot make $dir"
  # The filters run as lp: they reach the spool, nothing else of DIR.
  chmod 0755 "$dir" "$dir"/etc "$dir"/etc/ppd "$dir"/cache "$dir"/state "$dir"/log
  chgrp lp "$dir"/spool "$dir"/spool/tmp
  chmod 0710 "$dir"/spool
  chmod 1770 "$dir"/spool/tmp
  chmod 0700 "$dir"/out
  cat >"$dir/etc/cupsd.conf" <<EOC
Listen $dir/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
PreserveJobFiles Yes
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOC
  cat >"$dir/etc/cups-files.conf" <<EOC
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
Sandboxing Relaxed
EOC
  printf 'Out %s/out\nAnonDirName %s/out\nLog %s/log\nUserUMask 0077\n' "$dir" "$dir" "$dir" >"$conf" ||
    skip "cannot write $conf"
  /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 1 100); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
  [ -S "$dir/cups.sock" ] || skip "cupsd did not start: $(cat "$dir"/log/* 2>/dev/null | tail -n 3)"
  export CUPS_SERVER=$dir/cups.sock
  out=$(lpadmin -p "$queue" -E -v "cups-pdf:/$id" -P "$ppd" -o PageSize=Letter 2>&1) ||
    skip "lpadmin: $out"
  grep -q '^\*DefaultPageSize: *Letter' "$dir/etc/ppd/$queue.ppd" 2>/dev/null ||
    skip "the queue's default paper is not Letter"
  echo "$dir/cups.sock"
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    p=$(cat "$dir/cupsd.pid")
    kill "$p" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
  fi
  rm -f "$conf"
  ;;
esac
