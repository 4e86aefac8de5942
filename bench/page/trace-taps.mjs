// Reads a Chromium trace of taps (tap-trace.mjs) into one line per tap, every time in ms from
// the page's click handler: the frame that began before it, the worker's request leaving and
// its answer arriving, the page drawing the answer (the mark tap-trace.mjs sets), and the
// frame after that (its start and length, and its end as tap-frames.mjs times it).

const isClick = (event) => event.name === 'EventDispatch' && event.args?.data?.type === 'click';

export function summariseTaps(events) {
  const clicks = events.filter(isClick).sort((a, b) => a.ts - b.ts);
  if (clicks.length === 0) {
    console.log('no clicks in the trace');
    return [];
  }
  const { pid, tid } = clicks[0];
  const onMain = (event) => event.pid === pid && event.tid === tid;
  const frames = events.filter((e) => e.name === 'ProxyMain::BeginMainFrame' && e.ph === 'X' && onMain(e))
    .sort((a, b) => a.ts - b.ts);
  const marks = events.filter((e) => e.cat?.includes('user_timing') && onMain(e)).sort((a, b) => a.ts - b.ts);
  const sends = events.filter((e) => e.name === 'ResourceSendRequest' && e.args?.data?.url?.includes('/api/event'));
  const answers = events.filter((e) => e.name === 'ResourceReceiveResponse');
  const rows = [];
  for (const click of clicks) {
    const at = (event) => (event ? Number(((event.ts - click.ts) / 1000).toFixed(1)) : null);
    const soon = (event) => event.ts > click.ts && event.ts < click.ts + 200_000;
    const drawn = marks.find((e) => soon(e) && e.name.startsWith('drawn'));
    if (!drawn) continue;  // a tap the app answered without a new screen
    const frameStart = marks.find((e) => e.ts > drawn.ts && e.name === 'frame start');
    const frameDone = marks.find((e) => e.ts > drawn.ts && e.name === 'frame done');
    const frame = frameStart && frames.find((e) => e.ts <= frameStart.ts && frameStart.ts <= e.ts + e.dur);
    const sent = sends.find(soon);
    const answered = sent && answers.find((e) => e.ts > sent.ts && e.args?.data?.requestId === sent.args?.data?.requestId);
    const before = frames.filter((e) => e.ts < click.ts).at(-1);
    rows.push({
      frameBefore: at(before), sent: at(sent), answered: at(answered), drawn: at(drawn),
      frame: at(frame), frameLength: frame ? Number((frame.dur / 1000).toFixed(1)) : null, frameDone: at(frameDone),
    });
  }
  console.table(rows);
  return rows;
}
