// The drawing area: the drawing's own 429 x 197 pixels shown sharp at the
// device's pixel ratio. The canvas's backing store has one pixel for each
// device pixel of its box; each drawing pixel is drawn over it scaled
// without smoothing (nearest neighbour), and the turtle on top at the
// device's resolution. What is copied and saved is the drawing's own
// pixels, never the canvas's.

// Shows `width` x `height` RGBA pixels on `canvas`; `paint(rgba, turtle)`
// draws them (and the turtle, {x, y, r} in the drawing's pixels, when given).
export function createDrawingArea(canvas, width, height) {
  const image = new OffscreenCanvas(width, height);
  const imageContext = image.getContext("2d");
  const context = canvas.getContext("2d");
  let last = null;

  function paint(rgba, turtle) {
    last = { rgba, turtle };
    imageContext.putImageData(new ImageData(rgba, width, height), 0, 0);
    context.imageSmoothingEnabled = false;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    if (!turtle) return;
    const sx = canvas.width / width, sy = canvas.height / height;
    context.setTransform(sx, 0, 0, sy, 0, 0);
    const a = (turtle.r * Math.PI) / 180;
    context.strokeStyle = "#d00";
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(turtle.x, turtle.y);
    context.lineTo(turtle.x + 8 * Math.cos(a), turtle.y - 8 * Math.sin(a));
    context.stroke();
  }

  // The backing store follows the box in device pixels: its CSS size times
  // the pixel ratio, taken again whenever the ratio changes (zoom, another
  // screen), then exactly where the browser tells them
  // (devicePixelContentBoxSize, reported after the ratio's change).
  function resize(deviceWidth, deviceHeight) {
    const w = Math.max(1, Math.round(deviceWidth)), h = Math.max(1, Math.round(deviceHeight));
    if (canvas.width === w && canvas.height === h) return;
    canvas.width = w;
    canvas.height = h;
    if (last) paint(last.rgba, last.turtle);
  }
  const cssSize = () => resize(canvas.clientWidth * devicePixelRatio, canvas.clientHeight * devicePixelRatio);
  cssSize();
  if (typeof ResizeObserver === "function") {
    const observer = new ResizeObserver(([entry]) => {
      const box = entry.devicePixelContentBoxSize?.[0];
      if (box) resize(box.inlineSize, box.blockSize);
      else cssSize();
    });
    try { observer.observe(canvas, { box: "device-pixel-content-box" }); } catch { observer.observe(canvas); }
  }
  const watchRatio = () => {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener("change", () => {
      cssSize();
      watchRatio();
    }, { once: true });
  };
  if (typeof matchMedia === "function") watchRatio();
  return { paint };
}
